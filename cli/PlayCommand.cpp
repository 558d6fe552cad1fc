// vossik-cli --play: the same player as the window's, stopped cleanly by a stop signal or a broken output.
#include "PlayCommand.h"

#include <atomic>
#include <functional>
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

namespace {

// The player of the sequence on the output named, which plays the sound Audio sets when the options set it.
// On the band, the play lasts until a loop's next pass would start, a word gap after the last tone,
// so its noise ends as an audio file's does; a stop still ends it at once.
TMorsePlayer LivePlayer(const TMorseSequence& Sequence, std::uint8_t Note, const TLivePlayOptions& Options,
                        const TAudioSettings& Audio)
{
    std::optional<TLiveSound> Sound;
    if (Options.SetsSound)
        Sound = LiveSound(Sequence, Note, Audio);
    TMorseSequence Played = Sequence;
    if (Sound && Sound->Band.Any())
        Played.TotalTicks = Played.LoopTicks;
    return TMorsePlayer(Played, Note, CreateMidiOutput(Options.Output, std::move(Sound)));
}

// Runs the player to its end, calling Each on the window's highlight beat (15 ms); stops it when a stop
// signal comes or Each returns false, and waits for its thread.
void RunToEnd(TMorsePlayer& Player, const TStopSignals& Signals, const std::function<bool()>& Each)
{
    using namespace std::chrono_literals;
    std::atomic<bool> Finished = false;
    Player.SetOnTerminate([&Finished](TMorsePlayer&) { Finished = true; });
    // The sound server's connection is made while the player looks for a MIDI port to play on.
    const std::jthread Preparing(PrepareMidiOutputs);
    Player.Start();
    while (!Finished) {
        std::this_thread::sleep_for(15ms);
        if (Signals.Caught() || !Each())
            Player.Stop();
    }
    Player.WaitFor();
}

void ThrowIfFailed(const TMorsePlayer& Player)
{
    if (!Player.ErrorText().empty())
        throw Exception("Could not play MIDI: " + Player.ErrorText());
}

} // namespace

int PlayLive(const TMorseSequence& Sequence, std::uint8_t Note, const TLivePlayOptions& Options, const TAudioSettings& Audio,
             std::ostream& Out)
{
    const TStopSignals Signals;
    const TBrokenPipeAsError BrokenPipe;
    TMorsePlayer Player = LivePlayer(Sequence, Note, Options, Audio);
    Player.SetLoopEnabled(Options.Loop);
    TCodeWriter Code(Sequence.DisplayText, Out);
    RunToEnd(Player, Signals, [&] {
        if (!Out)
            return false;
        Code.Show(Player.CurrentDisplayPosition());
        return true;
    });
    if (Out)
        Code.Finish(!Signals.Caught() && Player.ErrorText().empty());
    if (const int Signal = Signals.Caught())
        return Signal;
    if (!Out)
        throw Exception("Cannot write to the standard output.");
    ThrowIfFailed(Player);
    return 0;
}

void PlayOnce(const TMorseSequence& Sequence, std::uint8_t Note, const TLivePlayOptions& Options,
              const TAudioSettings& Audio, const TStopSignals& Signals)
{
    TMorsePlayer Player = LivePlayer(Sequence, Note, Options, Audio);
    RunToEnd(Player, Signals, [] { return true; });
    if (!Signals.Caught())
        ThrowIfFailed(Player);
}

} // namespace vossik
