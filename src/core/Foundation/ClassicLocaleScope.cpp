#include "Foundation/ClassicLocaleScope.hpp"

namespace korvane {
namespace {

locale_t classicLocale() {
    // The C locale is always there, so this never fails; it lives as long as the process.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

} // namespace

ClassicLocaleScope::ClassicLocaleScope() : previous_(uselocale(classicLocale())) {}

ClassicLocaleScope::~ClassicLocaleScope() {
    uselocale(previous_);
}

} // namespace korvane
