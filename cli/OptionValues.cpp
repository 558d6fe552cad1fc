// Numbers in option values: whole and decimal numbers, dot lengths and time signatures, parsed but not range-checked.
#include "OptionValues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace vossik {

// Turns option text into numbers, matching the whole string: stray characters, blanks or an empty
// part give nothing, not a partial value. The compound forms split at a separator and hand the
// pieces to ParseWholeNumber or ParseDecimal, so they inherit the rules of those two, such as
// saturation at the 32-bit limits.
std::optional<std::int32_t> ParseWholeNumber(std::string_view Text)
{
    const bool Negative = Text.starts_with('-');
    if (Negative)
        Text.remove_prefix(1);
    if (Text.empty() || !std::all_of(Text.begin(), Text.end(), [](char Ch) { return Ch >= '0' && Ch <= '9'; }))
        return std::nullopt;
    // Stops growing once past the 32-bit range, which is all the saturation needs.
    constexpr std::int64_t Beyond = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 2;
    std::int64_t Value = 0;
    // Beyond is 2147483649, so its negation still lies below the 32-bit minimum and clamps to
    // -2147483648. Capping at each digit keeps the product within 64 bits however long the text
    // is.
    for (const char Digit : Text)
        Value = std::min(Value * 10 + (Digit - '0'), Beyond);
    if (Negative)
        Value = -Value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(Value, std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max()));
}

std::optional<double> ParseDecimal(std::string_view Text)
{
    double Value = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value, std::chars_format::fixed);
    // The fixed format stops at an exponent, so 1e3 fails the End test. from_chars also accepts
    // "inf" and "nan", which only isfinite turns away.
    if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size() || !std::isfinite(Value))
        return std::nullopt;
    return Value;
}

std::optional<std::int32_t> ParseDotLength(std::string_view Text)
{
    if (Text.starts_with("1/"))
        Text.remove_prefix(2);
    return ParseWholeNumber(Text);
}

std::optional<TMeter> ParseMeter(std::string_view Text)
{
    const std::size_t Slash = Text.find('/');
    if (Slash == std::string_view::npos)
        return std::nullopt;
    const std::optional<std::int32_t> Beats = ParseWholeNumber(Text.substr(0, Slash));
    // A second slash stays in this part and fails as a non-digit, so 3/4/4 gives nothing.
    const std::optional<std::int32_t> Beat = ParseWholeNumber(Text.substr(Slash + 1));
    if (!Beats || !Beat)
        return std::nullopt;
    return TMeter{*Beats, *Beat};
}

namespace {

template <typename TNumber>
std::optional<TRange<TNumber>> ParseRange(std::string_view Text, std::optional<TNumber> (*Parse)(std::string_view))
{
    // The dash that separates is the first one after a first character, so a range never starts with a sign.
    const std::size_t Dash = Text.find('-', 1);
    if (Dash == std::string_view::npos) {
        const std::optional<TNumber> Value = Parse(Text);
        if (!Value)
            return std::nullopt;
        return TRange<TNumber>{*Value, *Value};
    }
    // The ends are not compared: 7-2 comes back with Low 7 and High 2.
    const std::optional<TNumber> Low = Parse(Text.substr(0, Dash)), High = Parse(Text.substr(Dash + 1));
    if (!Low || !High)
        return std::nullopt;
    return TRange<TNumber>{*Low, *High};
}

} // namespace

std::optional<TRange<std::int32_t>> ParseWholeRange(std::string_view Text)
{
    return ParseRange<std::int32_t>(Text, ParseWholeNumber);
}

std::optional<TRange<double>> ParseDecimalRange(std::string_view Text)
{
    return ParseRange<double>(Text, ParseDecimal);
}

std::optional<TFadeValue> ParseFade(std::string_view Text)
{
    const std::size_t At = Text.find('@');
    // Without an @, At is npos and substr takes the whole text as the depth.
    const std::optional<double> Depth = ParseDecimal(Text.substr(0, At));
    if (!Depth)
        return std::nullopt;
    if (At == std::string_view::npos)
        return TFadeValue{*Depth, std::nullopt};
    const std::optional<double> Rate = ParseDecimal(Text.substr(At + 1));
    if (!Rate)
        return std::nullopt;
    return TFadeValue{*Depth, Rate};
}

std::optional<std::uint64_t> ParseSeed(std::string_view Text)
{
    std::uint64_t Value = 0;
    // An unsigned from_chars takes no minus sign and reports overflow as an error, so 2^64 gives
    // nothing instead of saturating as ParseWholeNumber does.
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size())
        return std::nullopt;
    return Value;
}

} // namespace vossik
