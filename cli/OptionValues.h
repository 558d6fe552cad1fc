// Numbers in option values: whole and decimal numbers, dot lengths and time signatures, parsed but not range-checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vossik {

// A decimal whole number, optionally negative, or nothing when Text is not one. A number beyond
// the 32-bit range comes back as the nearest 32-bit value, so the range checks reject it as too
// large or too small rather than as malformed.
std::optional<std::int32_t> ParseWholeNumber(std::string_view Text);

// A decimal number such as 700, -3 or 2.5 (no exponent), or nothing when Text is not one.
std::optional<double> ParseDecimal(std::string_view Text);

// The denominator of a dot length written "16" or "1/16".
std::optional<std::int32_t> ParseDotLength(std::string_view Text);

struct TMeter {
    std::int32_t BeatsPerBar, BeatDenominator;
};

// A time signature written "B/D", such as 6/8.
std::optional<TMeter> ParseMeter(std::string_view Text);

} // namespace vossik
