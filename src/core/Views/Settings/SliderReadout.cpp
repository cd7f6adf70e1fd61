#include "Views/Settings/SliderReadout.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace korvane {

int SliderRange::steps() const {
    return static_cast<int>(std::lround((maximum - minimum) / step));
}

int SliderRange::position(double value) const {
    if (std::isnan(value)) {
        return 0;
    }
    const double clamped = std::clamp(value, minimum, maximum);
    return std::clamp(static_cast<int>(std::lround((clamped - minimum) / step)), 0, steps());
}

double SliderRange::value(int position) const {
    // Slider steps have at most a few decimals; a millionth keeps them exact.
    constexpr double precision = 1e6;
    const double raw = minimum + std::clamp(position, 0, steps()) * step;
    return std::round(raw * precision) / precision;
}
namespace {

// A point for the decimal separator under every locale: the process runs under the user's, and
// printf would write "0,4s" where it uses a comma.
std::string formatted(double value, int decimals) {
    // Room for the largest double written out in full.
    char buffer[512];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

// Cut toward zero; "-0" reads as "0". Values past every integer type are printed as they are
// instead of being converted, so no stored number can break the readout.
std::string whole(double value) {
    if (!std::isfinite(value)) {
        return "0";
    }
    return formatted(std::trunc(value) + 0.0, 0);
}

} // namespace

std::string SliderReadout::percent(double fraction) {
    return whole(fraction * 100) + "%";
}

std::string SliderReadout::points(double value) {
    return whole(value) + "pt";
}

std::string SliderReadout::factor(double value) {
    return formatted(value, 1) + "×";
}

std::string SliderReadout::seconds(double value) {
    return formatted(value, 1) + "s";
}

} // namespace korvane
