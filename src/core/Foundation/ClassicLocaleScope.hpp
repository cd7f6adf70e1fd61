#pragma once

#include <locale.h>

namespace korvane {

// Numbers in files are written and read as C writes them, whatever the process's locale (Qt sets it
// from the environment, and a comma may be its decimal separator): while one lives, the C library's
// number conversions on this thread (strtod, printf and those inside libplist) follow the C locale.
class ClassicLocaleScope {
public:
    ClassicLocaleScope();
    ~ClassicLocaleScope();
    ClassicLocaleScope(const ClassicLocaleScope&) = delete;
    ClassicLocaleScope& operator=(const ClassicLocaleScope&) = delete;

private:
    locale_t previous_;
};

} // namespace korvane
