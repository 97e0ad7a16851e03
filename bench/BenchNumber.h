#pragma once
// A number option of a benchmark: the whole text, finite, within bounds.
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace bench {

inline std::optional<double> parseNumber(const std::string& text, double low, double high) {
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value) || value < low ||
        value > high)
        return std::nullopt;
    return value;
}

}  // namespace bench
