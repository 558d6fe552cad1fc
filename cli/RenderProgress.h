// Render progress for vossik-cli: the share of an audio file done, on a terminal, once a render takes a while.
#pragma once

#include <chrono>
#include <iosfwd>
#include <string>

namespace vossik {

// Shows "<file>: N%" on one line that each report rewrites, but only when Err is a terminal and the
// render has run for a second: a short render, or a log file, gets no progress lines at all.
class TRenderProgress {
public:
    TRenderProgress(std::ostream& Err, bool ErrIsTerminal, std::string FileName);
    // Ends a line that was shown, so whatever follows, such as an error, starts on its own line.
    ~TRenderProgress();
    TRenderProgress(const TRenderProgress&) = delete;
    TRenderProgress& operator=(const TRenderProgress&) = delete;

    // Done is the share of the audio rendered, from 0 to 1.
    void Report(double Done);

private:
    std::ostream& FErr;
    const bool FTerminal;
    const std::string FFileName;
    const std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
    bool FShown = false;
    int FPercent = 0;
};

} // namespace vossik
