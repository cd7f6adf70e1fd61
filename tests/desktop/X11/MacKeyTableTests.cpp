#include "X11/MacKeyTable.hpp"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(MacKeyTable, mapsVirtualKeyCodesToKeysymsAndBack) {
    struct Case {
        std::uint32_t keyCode;
        std::uint32_t keysym;
    };
    // Letters and digits off the ANSI grid's irregular numbering, punctuation, the keypad and
    // the function keys that Carbon scatters.
    for (const Case& c :
         {Case{0x00, XK_a}, Case{0x28, XK_k}, Case{0x12, XK_1}, Case{0x17, XK_5}, Case{0x1D, XK_0},
          Case{0x30, XK_Tab}, Case{0x35, XK_Escape}, Case{0x31, XK_space}, Case{0x32, XK_grave},
          Case{0x4C, XK_KP_Enter}, Case{0x52, XK_KP_0}, Case{0x7A, XK_F1}, Case{0x63, XK_F3},
          Case{0x6F, XK_F12}, Case{0x75, XK_Delete}, Case{0x7E, XK_Up}}) {
        EXPECT_EQ(MacKeyTable::keysym(c.keyCode), c.keysym) << c.keyCode;
        EXPECT_EQ(MacKeyTable::keyCode(c.keysym), c.keyCode) << c.keyCode;
    }
    EXPECT_EQ(MacKeyTable::keyCode(XK_K), 0x28u);       // Shift held: the same key
    EXPECT_EQ(MacKeyTable::keysym(0x34), std::nullopt); // no such key on this layout
    EXPECT_EQ(MacKeyTable::keysym(0xFFFF), std::nullopt);
    EXPECT_EQ(MacKeyTable::keyCode(XK_Super_L), std::nullopt);
}

TEST(MacKeyTable, mapsModifiersBetweenCarbonXAndEventFlags) {
    EXPECT_EQ(MacKeyTable::xModifiers(MacKeyTable::carbonCommand), MacKeyTable::xMod4);
    EXPECT_EQ(MacKeyTable::xModifiers(MacKeyTable::carbonOption), MacKeyTable::xMod1);
    EXPECT_EQ(MacKeyTable::xModifiers(MacKeyTable::carbonControl | MacKeyTable::carbonShift),
              MacKeyTable::xControl | MacKeyTable::xShift);
    // Caps Lock (alphaLock) and unknown bits do not take part in a shortcut.
    EXPECT_EQ(MacKeyTable::xModifiers(1u << 10 | 1u << 0), 0);

    EXPECT_EQ(MacKeyTable::eventFlags(MacKeyTable::xMod1 | MacKeyTable::xShift),
              MacKeyTable::flagOption | MacKeyTable::flagShift);
    EXPECT_EQ(MacKeyTable::eventFlags(MacKeyTable::xMod4 | MacKeyTable::xControl | MacKeyTable::xLock),
              MacKeyTable::flagCommand | MacKeyTable::flagControl | MacKeyTable::flagCapsLock);
    // Num Lock and the mouse buttons in an X state are no modifier flags.
    EXPECT_EQ(MacKeyTable::eventFlags(MacKeyTable::xMod2 | 1u << 8), 0u);
}

TEST(MacKeyTable, namesModifiersAsAPcKeyboardLabelsThemInOneOrder) {
    struct Case {
        std::uint32_t carbon;
        const char* names;
    };
    for (const Case& c : {Case{MacKeyTable::carbonCommand, "Super+"},
                          Case{MacKeyTable::carbonShift | MacKeyTable::carbonCommand, "Super+Shift+"},
                          Case{MacKeyTable::carbonControl | MacKeyTable::carbonOption, "Alt+Ctrl+"},
                          Case{MacKeyTable::carbonCommand | MacKeyTable::carbonShift |
                                   MacKeyTable::carbonOption | MacKeyTable::carbonControl | (1U << 16),
                               "Super+Alt+Ctrl+Shift+"},
                          Case{0, ""}}) {
        EXPECT_EQ(MacKeyTable::modifierNames(c.carbon), c.names) << c.carbon;
    }
    // Chords in the log name their modifiers alike, then the key's X name.
    constexpr auto option = MacKeyTable::flagOption;
    EXPECT_EQ(MacKeyTable::chordName(0x30, option), "Alt+Tab");
    EXPECT_EQ(MacKeyTable::chordName(0x30, option | MacKeyTable::flagShift), "Alt+Shift+Tab");
    EXPECT_EQ(MacKeyTable::chordName(0x30, MacKeyTable::flagControl | option), "Alt+Ctrl+Tab");
    EXPECT_EQ(MacKeyTable::chordName(0x32, MacKeyTable::flagCommand | MacKeyTable::flagShift |
                                               MacKeyTable::flagControl | option | MacKeyTable::flagCapsLock),
              "Super+Alt+Ctrl+Shift+grave");
    EXPECT_EQ(MacKeyTable::chordName(0x34, option), "Alt+key 52"); // no such key on this layout
}

} // namespace
} // namespace korvane
