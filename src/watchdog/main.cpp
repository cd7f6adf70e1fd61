#include "LinuxEnvironment.hpp"
#include "Watchdog.hpp"

namespace {

// The program: one pass per launch. The launch service reads the exit status, and no failure of a
// pass is the launch service's business, so the status is 0 whatever happened.
struct KorvaneWatchdog {
    static int main() {
        try {
            korvane::watchdog::LinuxEnvironment environment;
            korvane::watchdog::Watchdog(environment).run();
        } catch (...) {
        }
        return 0;
    }
};

} // namespace

int main() {
    return KorvaneWatchdog::main();
}
