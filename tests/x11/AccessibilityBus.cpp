#include "AccessibilityBus.hpp"

#include "EventLoopWait.hpp"
#include "TestClient.hpp"

#include <atspi/atspi.h>
#include <filesystem>

namespace korvane::test {
namespace {

constexpr const char* busLauncher = "/usr/libexec/at-spi-bus-launcher";
// Deep enough for a window's widgets inside their containers; a bound against a cyclic tree.
constexpr int maximumDepth = 16;

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Accessible = std::unique_ptr<AtspiAccessible, Unref>;

std::string text(gchar* owned) {
    std::string value = owned != nullptr ? owned : "";
    g_free(owned);
    return value;
}

void collect(AtspiAccessible* parent, int depth, std::vector<AccessibilityBus::Element>& out) {
    if (depth > maximumDepth) {
        return;
    }
    const gint count = atspi_accessible_get_child_count(parent, nullptr);
    for (gint i = 0; i < count; ++i) {
        const Accessible child(atspi_accessible_get_child_at_index(parent, i, nullptr));
        if (!child) {
            continue;
        }
        out.push_back({text(atspi_accessible_get_role_name(child.get(), nullptr)),
                       text(atspi_accessible_get_name(child.get(), nullptr)), depth,
                       text(atspi_accessible_get_description(child.get(), nullptr))});
        collect(child.get(), depth + 1, out);
    }
}

} // namespace

std::unique_ptr<AccessibilityBus> AccessibilityBus::start(const QTemporaryDir& home, std::string& whyNot) {
    if (!hasProgram("dbus-send")) {
        whyNot = "dbus-send is missing";
        return nullptr;
    }
    if (!std::filesystem::exists(busLauncher)) {
        whyNot = std::string("the accessibility bus launcher is missing: ") + busLauncher;
        return nullptr;
    }
    auto sessionBus = SessionBus::start(whyNot);
    if (!sessionBus) {
        return nullptr;
    }
    sessionBus->makeSessionBus();
    // The launcher puts the accessibility bus's socket in the runtime folder: one per test.
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    // The launcher reads its own configuration and settings schemas from the system's data folders,
    // which a test's fixture may have replaced. Its settings stay in memory: the desktop's settings
    // service is no service of the test's, and the user's settings decide nothing here.
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    const QByteArray settingsBackend = qgetenv("GSETTINGS_BACKEND");
    qputenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    qputenv("GSETTINGS_BACKEND", "memory");
    // The accessibility bus it starts has a configuration of the launcher's own, whose one service
    // is the registry of accessible applications: the test's own, on the test's own bus.
    auto launcher = ChildProcess::start({busLauncher, "--launch-immediately"});
    settingsBackend.isNull() ? qunsetenv("GSETTINGS_BACKEND") : qputenv("GSETTINGS_BACKEND", settingsBackend);
    qputenv("XDG_DATA_DIRS", dataDirs);
    if (!launcher || !waitUntil([] {
            return runCommand({"dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                               "/org/a11y/bus", "org.a11y.Bus.GetAddress"})
                       .find("unix:") != std::string::npos;
        })) {
        whyNot = "the accessibility bus did not come up";
        return nullptr;
    }
    return std::unique_ptr<AccessibilityBus>(
        new AccessibilityBus(std::move(*sessionBus), std::move(*launcher)));
}

AccessibilityBus::~AccessibilityBus() = default;

void AccessibilityBus::enable() {
    runCommand({"dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                "variant:boolean:true"});
}

std::vector<AccessibilityBus::Element> AccessibilityBus::tree(pid_t pid) const {
    atspi_init(); // once per process; later calls do nothing
    std::vector<Element> elements;
    const Accessible desktop(atspi_get_desktop(0));
    const gint count = atspi_accessible_get_child_count(desktop.get(), nullptr);
    for (gint i = 0; i < count; ++i) {
        const Accessible application(atspi_accessible_get_child_at_index(desktop.get(), i, nullptr));
        if (!application ||
            static_cast<pid_t>(atspi_accessible_get_process_id(application.get(), nullptr)) != pid) {
            continue;
        }
        atspi_accessible_clear_cache(application.get());
        collect(application.get(), 1, elements);
    }
    return elements;
}

} // namespace korvane::test
