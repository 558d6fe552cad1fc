// TMorsePlayer: plays one sequence at absolute deadlines on its own thread and cleans up on every way out.
#include "MorsePlayer.h"

#include "CheckedMath.h"
#include "HeardPosition.h"
#include "MidiOutputChoice.h"
#include "MorseSequence.h"
#include "PlayerTiming.h"
#include "RealTimeClass.h"
#include "RunningPlayers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace vossik {
namespace {

constexpr std::uint64_t StartupDelayMs = 200;
// Far deadlines are waited for in steps of a day, so the wait's nanosecond time point never overflows.
constexpr std::uint64_t MaxWaitStepMs = 24ull * 60 * 60 * 1000;
constexpr std::uint8_t ProgramChange = 0xC0, NoteOn = 0x90, NoteOff = 0x80;

void CheckMidi(const TMidiOutput& Output, std::uint32_t Code)
{
    if (Code == 0)
        return;
    if (const auto Text = Output.DescribeError(Code))
        throw Exception(*Text);
    throw Exception("MIDI error " + std::to_string(static_cast<std::int32_t>(Code)));
}

std::int64_t NowNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

std::uint32_t PackMidi(std::uint8_t Status, std::uint8_t Data1, std::uint8_t Data2)
{
    return Status + Data1 * 256u + Data2 * 65536u;
}

void SendMidi(TMidiOutput& Output, std::uint8_t Status, std::uint8_t Data1, std::uint8_t Data2)
{
    CheckMidi(Output, Output.SendShort(PackMidi(Status, Data1, Data2)));
}

// A note's message with the deadline it is sent for, a clock value already reached, so an
// output that places sound in time keeps the rhythm even when this thread wakes late.
void SendMidiAt(TMidiOutput& Output, std::uint64_t DeadlineMs, std::uint8_t Status, std::uint8_t Data1, std::uint8_t Data2)
{
    CheckMidi(Output, Output.SendShortAt(PackMidi(Status, Data1, Data2), static_cast<std::int64_t>(DeadlineMs) * 1'000'000));
}

} // namespace

struct TMorsePlayer::TState {
    TState(const TMorseSequence& Sequence, std::uint8_t Note, std::unique_ptr<TMidiOutput> Output)
        : FSequence(Sequence), FNote(Note), FOutput(std::move(Output))
    {
    }

    const TMorseSequence FSequence;
    const std::uint8_t FNote;
    const std::unique_ptr<TMidiOutput> FOutput;

    // The stop request: the flag, then the event. The event is manual-reset, so once set it
    // ends every later wait at once; the worker checks the flag around every wait, so a stop
    // is never missed and never waited out.
    std::atomic<bool> FTerminated{false};
    std::mutex FStopMutex;
    std::condition_variable FStopEvent;
    bool FStopSignalled = false;

    std::atomic<std::int32_t> FLoopEnabled{0};
    THeardPosition FDisplayPosition;
    // Written by the worker only, before it calls the termination handler.
    std::string FErrorText;

    // Held while the handler runs, so an owner that clears it knows it is not running and never will.
    std::mutex FHandlerMutex;
    std::function<void(TMorsePlayer&)> FOnTerminate;

    std::thread FWorker;
    bool FStarted = false;

    void Execute();
    // When the output makes a note due at DeadlineMs heard, on the clock of THeardPosition.
    std::int64_t HeardNs(std::uint64_t DeadlineMs) const
    {
        return static_cast<std::int64_t>(DeadlineMs) * 1'000'000 + FOutput->HeardAfterNs();
    }
    bool WaitUntil(std::uint64_t Deadline);
    void Play();

    // Silences and closes the open output, in that order, on every way out of playback; a stopped
    // play first drops what the output still holds.
    struct TCleanup {
        TState& State;
        ~TCleanup()
        {
            if (State.FTerminated.load())
                State.FOutput->Interrupt();
            State.FOutput->Reset();
            State.FOutput->Close();
            // Close has let the last sound be heard: the display follows it.
            State.FDisplayPosition.Set(-1, NowNs());
        }
    };
};

// True when Deadline is reached with no stop asked for; false when playback is to stop.
bool TMorsePlayer::TState::WaitUntil(std::uint64_t Deadline)
{
    using namespace std::chrono;
    for (;;) {
        if (FTerminated.load())
            return false;
        const std::uint64_t Now = PlayerClockMs();
        if (Deadline <= Now)
            return true;
        const steady_clock::time_point Until{milliseconds(Now + std::min(Deadline - Now, MaxWaitStepMs))};
        std::unique_lock Lock(FStopMutex);
        if (FStopEvent.wait_until(Lock, Until, [this] { return FStopSignalled; }))
            return false;
    }
}

void TMorsePlayer::TState::Play()
{
    CheckMidi(*FOutput, FOutput->Open());
    TCleanup Cleanup{*this};
    // Asked for after Open, so threads the output starts do not inherit it, and given back
    // before the clean-up. Every wait stays a blocking wait, so the class never holds a core.
    const TRealTimeClass RealTime;
    SendMidi(*FOutput, ProgramChange, MorseProgram, 0);
    if (!WaitUntil(CheckedAdd(PlayerClockMs(), StartupDelayMs)))
        return;

    std::uint64_t Origin = PlayerClockMs();
    bool FirstNote = true;
    std::int64_t CycleStartTick = 0;
    const auto Deadline = [&](std::int64_t Ticks) { return TickDeadline(Origin, FSequence.TempoMicroseconds, Ticks); };
    for (;;) {
        for (const TMorseNote Item : FSequence.Notes) {
            const std::int64_t StartTick = CheckedAdd<std::int64_t>(CycleStartTick, Item.StartTick);
            const std::uint64_t OnDeadline = Deadline(StartTick);
            if (!WaitUntil(OnDeadline))
                return;
            const std::uint64_t NoteSendStarted = PlayerClockMs();
            SendMidiAt(*FOutput, OnDeadline, NoteOn, FNote, MorseVelocity);
            FDisplayPosition.Set(Item.DisplayStart, HeardNs(OnDeadline));
            // Whatever the first send took moves every later deadline, so the first note keeps its length.
            if (FirstNote) {
                Origin = CheckedAdd(Origin, CheckedSub(PlayerClockMs(), NoteSendStarted));
                FirstNote = false;
            }
            const std::uint64_t OffDeadline = Deadline(CheckedAdd<std::int64_t>(StartTick, Item.DurationTicks));
            if (!WaitUntil(OffDeadline))
                return;
            SendMidiAt(*FOutput, OffDeadline, NoteOff, FNote, 0);
            FDisplayPosition.Set(-1, HeardNs(OffDeadline));
        }
        if (!WaitUntil(Deadline(CheckedAdd<std::int64_t>(CycleStartTick, FSequence.TotalTicks))))
            return;
        if (FLoopEnabled.load() == 0)
            return;
        if (!WaitUntil(Deadline(CheckedAdd<std::int64_t>(CycleStartTick, FSequence.LoopTicks))))
            return;
        if (FLoopEnabled.load() == 0)
            return;
        CycleStartTick = CheckedAdd<std::int64_t>(CycleStartTick, FSequence.LoopTicks);
        if (FTerminated.load())
            return;
    }
}

void TMorsePlayer::TState::Execute()
{
    if (FSequence.Notes.empty())
        return;
#ifdef __linux__
    // The fine timer resolution of playback: by default Linux may wake a timed wait up to 50 us
    // late to save power; a slack of 1 ns makes every deadline as punctual as the system can be.
    prctl(PR_SET_TIMERSLACK, 1UL);
#endif
    // The clean-up has run by the time an error arrives here; only the first error ends playback.
    try {
        Play();
    } catch (const std::exception& Error) {
        FErrorText = Error.what();
    }
}

TMorsePlayer::TMorsePlayer(const TMorseSequence& Sequence, std::uint8_t Note)
    : TMorsePlayer(Sequence, Note, CreateMidiOutput())
{
}

TMorsePlayer::TMorsePlayer(const TMorseSequence& Sequence, std::uint8_t Note, std::unique_ptr<TMidiOutput> Output)
    : FState(std::make_unique<TState>(Sequence, Note, std::move(Output)))
{
}

TMorsePlayer::~TMorsePlayer()
{
    Stop();
    WaitFor();
}

void TMorsePlayer::Start()
{
    if (FState->FStarted)
        return;
    FState->FStarted = true;
    FState->FWorker = std::thread([this] {
        // Listed until the handler has run too, so an exit() meanwhile waits for all of it.
        const TRunningPlayerEntry Running(*this);
        FState->Execute();
        std::lock_guard Lock(FState->FHandlerMutex);
        if (FState->FOnTerminate)
            FState->FOnTerminate(*this);
    });
}

void TMorsePlayer::Stop()
{
    FState->FTerminated.store(true);
    {
        std::lock_guard Lock(FState->FStopMutex);
        FState->FStopSignalled = true;
    }
    FState->FStopEvent.notify_all();
}

void TMorsePlayer::WaitFor()
{
    if (FState->FWorker.joinable())
        FState->FWorker.join();
}

void TMorsePlayer::SetLoopEnabled(bool Enabled)
{
    FState->FLoopEnabled.exchange(Enabled ? 1 : 0);
}

std::int32_t TMorsePlayer::CurrentDisplayPosition() const
{
    return FState->FDisplayPosition.At(NowNs());
}

const std::string& TMorsePlayer::ErrorText() const
{
    return FState->FErrorText;
}

void TMorsePlayer::SetOnTerminate(std::function<void(TMorsePlayer&)> Handler)
{
    std::lock_guard Lock(FState->FHandlerMutex);
    FState->FOnTerminate = std::move(Handler);
}

} // namespace vossik
