// Render progress for vossik-cli: a percentage rewritten in place with a carriage return.
#include "RenderProgress.h"

#include <ostream>

namespace vossik {

namespace {

// Renders that end sooner than this flash no line past the user.
constexpr std::chrono::seconds QuietStart{1};

} // namespace

TRenderProgress::TRenderProgress(std::ostream& Err, bool ErrIsTerminal, std::string FileName)
    : FErr(Err), FTerminal(ErrIsTerminal), FFileName(std::move(FileName))
{
}

TRenderProgress::~TRenderProgress()
{
    if (FShown)
        FErr << '\n' << std::flush;
}

void TRenderProgress::Report(double Done)
{
    if (!FTerminal || (!FShown && std::chrono::steady_clock::now() - FStart < QuietStart))
        return;
    // Rounded down, so 100% means the file is complete; the line changes only when the number does.
    const int Percent = static_cast<int>(Done * 100);
    if (FShown && Percent == FPercent)
        return;
    FShown = true;
    FPercent = Percent;
    FErr << '\r' << FFileName << ": " << Percent << '%' << std::flush;
}

} // namespace vossik
