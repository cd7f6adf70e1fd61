#pragma once

namespace korvane {

// The running application itself.
class Application {
public:
    virtual ~Application() = default;
    // Asks the application to quit; the quit sequence runs on a later turn of the main loop.
    virtual void terminate() = 0;
};

} // namespace korvane
