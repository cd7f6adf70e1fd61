/*
 * Translates key codes and modifier masks by scanning two constant tables: one pairs key codes
 * with keysyms, the other ties the three modifier encodings to a printed name. Both directions of
 * a translation read the same rows, so a new key or modifier is added in one place. A key without
 * a row comes back as nullopt, and a modifier bit without one is dropped, except for Caps Lock,
 * which eventFlags carries over by itself. No state is kept between calls.
 */
#include "X11/MacKeyTable.hpp"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <algorithm>
#include <array>
#include <functional>
#include <utility>

namespace korvane {
namespace {

// Virtual key code → keysym, for the keys of the ANSI layout, the keypad and the function keys.
constexpr std::pair<std::uint32_t, std::uint32_t> keys[] = {
    {0x00, XK_a},           {0x01, XK_s},         {0x02, XK_d},
    {0x03, XK_f},           {0x04, XK_h},         {0x05, XK_g},
    {0x06, XK_z},           {0x07, XK_x},         {0x08, XK_c},
    {0x09, XK_v},           {0x0B, XK_b},         {0x0C, XK_q},
    {0x0D, XK_w},           {0x0E, XK_e},         {0x0F, XK_r},
    {0x10, XK_y},           {0x11, XK_t},         {0x12, XK_1},
    {0x13, XK_2},           {0x14, XK_3},         {0x15, XK_4},
    {0x16, XK_6},           {0x17, XK_5},         {0x18, XK_equal},
    {0x19, XK_9},           {0x1A, XK_7},         {0x1B, XK_minus},
    {0x1C, XK_8},           {0x1D, XK_0},         {0x1E, XK_bracketright},
    {0x1F, XK_o},           {0x20, XK_u},         {0x21, XK_bracketleft},
    {0x22, XK_i},           {0x23, XK_p},         {0x24, XK_Return},
    {0x25, XK_l},           {0x26, XK_j},         {0x27, XK_apostrophe},
    {0x28, XK_k},           {0x29, XK_semicolon}, {0x2A, XK_backslash},
    {0x2B, XK_comma},       {0x2C, XK_slash},     {0x2D, XK_n},
    {0x2E, XK_m},           {0x2F, XK_period},    {0x30, XK_Tab},
    {0x31, XK_space},       {0x32, XK_grave},     {0x33, XK_BackSpace},
    {0x35, XK_Escape},      {0x40, XK_F17},       {0x41, XK_KP_Decimal},
    {0x43, XK_KP_Multiply}, {0x45, XK_KP_Add},    {0x47, XK_Clear},
    {0x4B, XK_KP_Divide},   {0x4C, XK_KP_Enter},  {0x4E, XK_KP_Subtract},
    {0x4F, XK_F18},         {0x50, XK_F19},       {0x51, XK_KP_Equal},
    {0x52, XK_KP_0},        {0x53, XK_KP_1},      {0x54, XK_KP_2},
    {0x55, XK_KP_3},        {0x56, XK_KP_4},      {0x57, XK_KP_5},
    {0x58, XK_KP_6},        {0x59, XK_KP_7},      {0x5A, XK_F20},
    {0x5B, XK_KP_8},        {0x5C, XK_KP_9},      {0x60, XK_F5},
    {0x61, XK_F6},          {0x62, XK_F7},        {0x63, XK_F3},
    {0x64, XK_F8},          {0x65, XK_F9},        {0x67, XK_F11},
    {0x69, XK_F13},         {0x6A, XK_F16},       {0x6B, XK_F14},
    {0x6D, XK_F10},         {0x6F, XK_F12},       {0x71, XK_F15},
    {0x72, XK_Help},        {0x73, XK_Home},      {0x74, XK_Prior},
    {0x75, XK_Delete},      {0x76, XK_F4},        {0x77, XK_End},
    {0x78, XK_F2},          {0x79, XK_Next},      {0x7A, XK_F1},
    {0x7B, XK_Left},        {0x7C, XK_Right},     {0x7D, XK_Down},
    {0x7E, XK_Up},
};

// Carbon modifier → X modifier → event flag → the key's name on a PC keyboard, one row per
// modifier key, in the order shortcuts name them: Command, Option, Control, Shift.
struct ModifierRow {
    // Each mask is a single bit, so an & with it tells whether that key is held.
    std::uint32_t carbon;
    std::uint16_t x;
    std::uint64_t flag;
    const char* name;
};
// Row order shows in the text namesOf builds; the mask functions OR their results, so for them it
// makes no difference. The Command row, for example, ties 0x100, 0x40 and 0x100000 together.
constexpr std::array<ModifierRow, 4> modifiers{{
    {MacKeyTable::carbonCommand, MacKeyTable::xMod4, MacKeyTable::flagCommand, "Super"},
    {MacKeyTable::carbonOption, MacKeyTable::xMod1, MacKeyTable::flagOption, "Alt"},
    {MacKeyTable::carbonControl, MacKeyTable::xControl, MacKeyTable::flagControl, "Ctrl"},
    {MacKeyTable::carbonShift, MacKeyTable::xShift, MacKeyTable::flagShift, "Shift"},
}};

// The names of the modifiers whose rows `held` picks, each followed by "+".
std::string namesOf(const std::function<bool(const ModifierRow&)>& held) {
    // The caller's predicate decides which mask is tested, so one loop serves Carbon masks and
    // event flags alike. With no row held the result is an empty string.
    std::string names;
    for (const auto& row : modifiers) {
        if (held(row)) {
            names += std::string(row.name) + "+";
        }
    }
    return names;
}

} // namespace

std::optional<std::uint32_t> MacKeyTable::keysym(std::uint32_t keyCode) {
    // The codes have gaps: 0x34, for one, has no row, so the scan runs to the end and gives
    // nullopt.
    const auto found =
        std::find_if(std::begin(keys), std::end(keys), [&](const auto& row) { return row.first == keyCode; });
    return found != std::end(keys) ? std::optional(found->second) : std::nullopt;
}

std::optional<std::uint32_t> MacKeyTable::keyCode(std::uint32_t keysym) {
    // Shift turns a letter's keysym upper-case; the key is the same.
    if (keysym >= XK_A && keysym <= XK_Z) {
        // XK_A is 0x41 and XK_a 0x61, so this adds 0x20: XK_Q (0x51) becomes XK_q (0x71), which
        // the table lists under 0x0C.
        keysym += XK_a - XK_A;
    }
    // So does Tab, which Shift makes ISO_Left_Tab (the switcher's Shift+Tab).
    if (keysym == XK_ISO_Left_Tab) {
        keysym = XK_Tab;
    }
    // Other shifted symbols are not folded: XK_exclam has no row and gives nullopt, although it
    // shares a key with XK_1 on the ANSI layout.
    const auto found =
        std::find_if(std::begin(keys), std::end(keys), [&](const auto& row) { return row.second == keysym; });
    // Key code 0 is a real result, that of XK_a, so a caller has to test the optional and not the
    // number.
    return found != std::end(keys) ? std::optional(found->first) : std::nullopt;
}

std::uint16_t MacKeyTable::xModifiers(std::uint32_t carbonModifiers) {
    std::uint16_t out = 0;
    for (const auto& row : modifiers) {
        // Command with Shift, 0x300, gives xMod4 | xShift, 0x41.
        if ((carbonModifiers & row.carbon) != 0) {
            out |= row.x;
        }
    }
    return out;
}

std::uint16_t MacKeyTable::xModifiersOfFlags(std::uint64_t flags) {
    std::uint16_t out = 0;
    for (const auto& row : modifiers) {
        // Command with Caps Lock, 0x110000, gives just xMod4, 0x40.
        if ((flags & row.flag) != 0) {
            out |= row.x;
        }
    }
    return out;
}

std::uint64_t MacKeyTable::eventFlags(std::uint16_t xState) {
    // Caps Lock has no row in the table, so its bit is set here. A state of xLock | xControl,
    // 0x06, ends as 0x50000; Num Lock leaves no trace.
    std::uint64_t out = (xState & xLock) != 0 ? flagCapsLock : 0;
    for (const auto& row : modifiers) {
        if ((xState & row.x) != 0) {
            out |= row.flag;
        }
    }
    return out;
}

std::string MacKeyTable::modifierNames(std::uint32_t carbonModifiers) {
    return namesOf([&](const ModifierRow& row) { return (carbonModifiers & row.carbon) != 0; });
}

std::string MacKeyTable::chordName(std::uint32_t keyCode, std::uint64_t flags) {
    const std::string name = namesOf([&](const ModifierRow& row) { return (flags & row.flag) != 0; });
    const auto sym = keysym(keyCode);
    // XKeysymToString gives null for a keysym without a name, so a missing row and a missing name
    // both fall back to the number: code 0x34 with flagCommand reads "Super+key 52".
    const char* keyName = sym ? XKeysymToString(*sym) : nullptr;
    return name + (keyName != nullptr ? std::string(keyName) : "key " + std::to_string(keyCode));
}

} // namespace korvane
