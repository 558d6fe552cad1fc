// vossik-cli --play: the same player as the window's, stopped cleanly by a stop signal or a broken output.
#include "PlayCommand.h"

#include <atomic>
#include <ostream>
#include <signal.h>
#include <thread>

namespace vossik {
namespace {

// Ignores SIGPIPE for as long as it lives: a reader that went away shows as a failed write,
// which stops playback cleanly, instead of ending the process with a note sounding.
class TBrokenPipeAsError {
public:
    TBrokenPipeAsError()
    {
        struct sigaction Ignore {};
        Ignore.sa_handler = SIG_IGN;
        sigemptyset(&Ignore.sa_mask);
        sigaction(SIGPIPE, &Ignore, &FPrevious);
    }
    ~TBrokenPipeAsError() { sigaction(SIGPIPE, &FPrevious, nullptr); }
    TBrokenPipeAsError(const TBrokenPipeAsError&) = delete;
    TBrokenPipeAsError& operator=(const TBrokenPipeAsError&) = delete;

private:
    struct sigaction FPrevious {};
};

// Writes the display text up to the sounding symbol, one line per pass.
class TCodeWriter {
public:
    TCodeWriter(const std::u16string& Display, std::ostream& Out) : FDisplay(Display), FOut(Out) {}

    // Position is the player's display position, -1 between notes.
    void Show(std::int32_t Position)
    {
        if (Position < 0) {
            FBetweenNotes = true;
            return;
        }
        const std::size_t End = static_cast<std::size_t>(Position) + 1;
        // A note at or before the last one written, after a pause, opens the next pass.
        if (FBetweenNotes && End <= FWritten)
            Finish(true);
        FBetweenNotes = false;
        Write(End);
    }

    // Completes the line; a pass that was cut short does not show the code it did not play.
    void Finish(bool Complete)
    {
        if (Complete)
            Write(FDisplay.size());
        if (FWritten > 0)
            FOut << '\n';
        FOut.flush();
        FWritten = 0;
    }

private:
    // The display holds only ASCII; CR LF becomes one newline.
    void Write(std::size_t End)
    {
        for (; FWritten < End; ++FWritten)
            if (FDisplay[FWritten] != u'\r')
                FOut << static_cast<char>(FDisplay[FWritten]);
        FOut.flush();
    }

    const std::u16string& FDisplay;
    std::ostream& FOut;
    std::size_t FWritten = 0;
    bool FBetweenNotes = false;
};

} // namespace

bool ListOutputsIfAsked(const TLivePlayOptions& Options, std::ostream& Out)
{
    if (!Options.ListsOutputs())
        return false;
    for (const std::string& Name : ListMidiOutputs())
        Out << Name << '\n';
    Out.flush();
    return true;
}

int PlayLive(const TMorseSequence& Sequence, std::uint8_t Note, const TLivePlayOptions& Options, std::ostream& Out)
{
    using namespace std::chrono_literals;
    const TStopSignals Signals;
    const TBrokenPipeAsError BrokenPipe;
    std::atomic<bool> Finished = false;
    TMorsePlayer Player(Sequence, Note, CreateMidiOutput(Options.Output));
    Player.SetLoopEnabled(Options.Loop);
    Player.SetOnTerminate([&Finished](TMorsePlayer&) { Finished = true; });
    TCodeWriter Code(Sequence.DisplayText, Out);
    Player.Start();
    // The same 15 ms beat as the window's highlight.
    while (!Finished) {
        std::this_thread::sleep_for(15ms);
        if (Signals.Caught() || !Out)
            Player.Stop();
        else
            Code.Show(Player.CurrentDisplayPosition());
    }
    Player.WaitFor();
    if (Out)
        Code.Finish(!Signals.Caught() && Player.ErrorText().empty());
    if (const int Signal = Signals.Caught())
        return Signal;
    if (!Out)
        throw Exception("Cannot write to the standard output.");
    if (!Player.ErrorText().empty())
        throw Exception("Could not play MIDI: " + Player.ErrorText());
    return 0;
}

} // namespace vossik
