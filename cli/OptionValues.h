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

// One number, or a range written "LOW-HIGH" such as 2-7 or 500-900.5; one number is a range of itself.
template <typename TNumber>
struct TRange {
    TNumber Low, High;
};
std::optional<TRange<std::int32_t>> ParseWholeRange(std::string_view Text);
std::optional<TRange<double>> ParseDecimalRange(std::string_view Text);

// Fading written "DEPTH" or "DEPTH@RATE", such as 10 or 10@0.3.
struct TFadeValue {
    double DepthDb;
    std::optional<double> RateHz;
};
std::optional<TFadeValue> ParseFade(std::string_view Text);

// A seed: a whole number from 0 to 2^64 - 1.
std::optional<std::uint64_t> ParseSeed(std::string_view Text);

} // namespace vossik
