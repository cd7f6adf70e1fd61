#include "AccessibilityBus.hpp"
#include "EventLoopWait.hpp"
#include "X11Test.hpp"

#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

namespace korvane {
namespace {

class DockEditorAccessibilityTest : public test::X11Test {};

// A screen reader names every picker and slider of the dock editor by its row (the Blur row's
// picker by the material it picks), not only by its role and value, and every button of a row.
TEST_F(DockEditorAccessibilityTest, everyPickerSliderAndItemRowButtonIsNamed) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    std::string whyNot;
    const auto bus = test::AccessibilityBus::start(home, whyNot);
    ASSERT_TRUE(bus) << whyNot;
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    auto editor = test::ChildProcess::start({KORVANE_DOCK_EDITOR_WINDOW});
    qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    ASSERT_TRUE(editor);

    const std::vector<std::string> pickers = {"Color Theme", "Background",  "Blur Material",   "Shape",
                                              "Screen Edge", "Orientation", "Assigned Screen", "Fullscreen"};
    std::vector<test::AccessibilityBus::Element> tree;
    // A label with the row's text is no picker: only a control counts.
    const auto picker = [&](const std::string& name) {
        return std::find_if(tree.begin(), tree.end(), [&](const test::AccessibilityBus::Element& element) {
            return element.name == name && element.role != "label";
        });
    };
    const bool complete = test::waitUntil(
        [&] {
            tree = bus->tree(editor->pid());
            return std::all_of(pickers.begin(), pickers.end(),
                               [&](const std::string& name) { return picker(name) != tree.end(); });
        },
        std::chrono::seconds(30));
    std::string read;
    for (const auto& element : tree) {
        read += element.role + " \"" + element.name + "\"\n";
    }
    ASSERT_TRUE(complete) << read;
    for (const std::string& name : pickers) {
        SCOPED_TRACE(name);
        const auto found = picker(name);
        const bool segmented = name == "Background" || name == "Screen Edge" || name == "Orientation";
        EXPECT_EQ(found->role, segmented ? "panel" : "combo box");
    }
    // The Blur row's own label is still "Blur"; its picker is not named so.
    EXPECT_EQ(picker("Blur"), tree.end());
    // The sliders and the tint well are named by their rows too, and each item row's buttons are
    // controls of their own: the application's "Icon…" (a file's is hidden) and both rows'
    // remove buttons.
    const auto controls = [&](const std::string& role, const std::string& name) {
        return std::count_if(tree.begin(), tree.end(), [&](const test::AccessibilityBus::Element& element) {
            return element.role == role && element.name == name;
        });
    };
    for (const char* slider : {"Opacity", "Icon Size", "Spacing", "Magnification"}) {
        EXPECT_EQ(controls("slider", slider), 1) << slider;
    }
    EXPECT_EQ(controls("push button", "Tint"), 1);
    EXPECT_GE(controls("push button", "Icon…"), 1);
    EXPECT_EQ(controls("push button", "Remove from dock"), 2);
    editor->stop();
}

} // namespace
} // namespace korvane
