// Numbers in option values: whole and decimal numbers, dot lengths and time signatures, parsed but not range-checked.
#include "OptionValues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace vossik {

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
    const std::optional<std::int32_t> Beat = ParseWholeNumber(Text.substr(Slash + 1));
    if (!Beats || !Beat)
        return std::nullopt;
    return TMeter{*Beats, *Beat};
}

} // namespace vossik
