// Error texts kept by the outputs whose failures carry details known only when they happen.
#include "MidiOutputBackends.h"

namespace vossik {

std::optional<std::string> TDescribedMidiOutput::DescribeError(std::uint32_t Code) const
{
    if (const auto Found = FTexts.find(Code); Found != FTexts.end())
        return Found->second;
    return std::nullopt;
}

std::uint32_t TDescribedMidiOutput::Fail(std::uint32_t Code, std::string Text)
{
    FTexts[Code] = std::move(Text);
    return Code;
}

} // namespace vossik
