// Tests of the render progress line: quiet for the first second and off a terminal, then one rewritten line.
#include "RenderProgress.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace vossik {
namespace {

using namespace std::chrono_literals;

TEST(RenderProgress, ShowsPercentsOnATerminalOnceARenderTakesASecond)
{
    std::ostringstream Err;
    {
        TRenderProgress Progress(Err, true, "sos.flac");
        Progress.Report(0.1);
        EXPECT_EQ(Err.str(), "");
        std::this_thread::sleep_for(1100ms);
        Progress.Report(0.42);
        Progress.Report(0.425);
        Progress.Report(0.999);
        Progress.Report(1.0);
    }
    EXPECT_EQ(Err.str(), "\rsos.flac: 42%\rsos.flac: 99%\rsos.flac: 100%\n");
}

TEST(RenderProgress, ShowsNothingOffATerminalOrForAShortRender)
{
    std::ostringstream Err;
    {
        TRenderProgress Long(Err, false, "sos.flac");
        std::this_thread::sleep_for(1100ms);
        Long.Report(0.5);
        Long.Report(1.0);
    }
    {
        TRenderProgress Short(Err, true, "sos.flac");
        Short.Report(1.0);
    }
    EXPECT_EQ(Err.str(), "");
}

} // namespace
} // namespace vossik
