#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace korvane::testing {

// A locale whose decimal separator is a comma, built by localedef into a folder of the test's own
// and made the process's locale, as Qt does from LC_ALL or LC_NUMERIC; the C locale again at the end.
class CommaDecimalLocale {
public:
    CommaDecimalLocale() {
        char pattern[] = "/tmp/korvane-locale-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            return;
        }
        folder_ = pattern;
        const std::string command = "localedef -i de_DE -f UTF-8 '" + (folder_ / "de_DE.UTF-8").string() +
                                    "' > '" + (folder_ / "localedef.log").string() + "' 2>&1";
        if (std::system(command.c_str()) != 0) {
            return;
        }
        ::setenv("LOCPATH", folder_.c_str(), 1);
        active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~CommaDecimalLocale() {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    // Whether the locale is in force, with a comma for its decimal separator.
    bool active() const { return active_ && std::string(std::localeconv()->decimal_point) == ","; }
    std::filesystem::path log() const { return folder_ / "localedef.log"; }

private:
    std::filesystem::path folder_;
    bool active_ = false;
};

} // namespace korvane::testing
