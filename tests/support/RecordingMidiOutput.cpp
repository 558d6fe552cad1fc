// The recording MIDI output for tests.
#include "RecordingMidiOutput.h"

namespace vossik::testing {

using Clock = std::chrono::steady_clock;

std::vector<TMidiEvent> TMidiRecording::Events() const
{
    // The caller gets a copy made under the lock, so it can walk the events while Add goes on
    // appending.
    std::lock_guard Lock(FMutex);
    return FEvents;
}

bool TMidiRecording::WaitForEvents(std::size_t Count, std::chrono::milliseconds Timeout) const
{
    std::unique_lock Lock(FMutex);
    // The condition is checked before the first wait, so events recorded earlier count and a Count
    // of 0 returns true at once.
    return FAdded.wait_for(Lock, Timeout, [&] { return FEvents.size() >= Count; });
}

void TMidiRecording::Add(const TMidiEvent& Event)
{
    {
        std::lock_guard Lock(FMutex);
        FEvents.push_back(Event);
    }
    // Notified after the lock is released, so a woken thread need not wait for it again; all are
    // woken because each may wait for a different Count.
    FAdded.notify_all();
}

TRecordingMidiOutput::TRecordingMidiOutput(std::shared_ptr<TMidiRecording> Recording, std::unique_ptr<TMidiOutput> Forward)
    : FRecording(std::move(Recording)), FForward(std::move(Forward))
{
}

TRecordingMidiOutput& TRecordingMidiOutput::FailOpen(std::uint32_t Code)
{
    FOpenCode = Code;
    return *this;
}

// Holds one failing send: a second call replaces the first, and N of 0 matches none, since the
// count is raised before it is compared.
TRecordingMidiOutput& TRecordingMidiOutput::FailSend(std::size_t N, std::uint32_t Code)
{
    FFailingSend = N;
    FSendCode = Code;
    return *this;
}

TRecordingMidiOutput& TRecordingMidiOutput::Describe(std::uint32_t Code, std::string Text)
{
    FTexts[Code] = std::move(Text);
    return *this;
}

TRecordingMidiOutput& TRecordingMidiOutput::OnSend(std::function<void(std::uint32_t)> Hook)
{
    FOnSend = std::move(Hook);
    return *this;
}

std::uint32_t TRecordingMidiOutput::Open()
{
    const auto Time = Clock::now();
    // A code set by FailOpen keeps the forward output from being opened, yet the call is recorded
    // with that code.
    std::uint32_t Result = FOpenCode;
    if (Result == 0 && FForward)
        Result = FForward->Open();
    FRecording->Add({TMidiCall::Open, 0, Result, Time, std::nullopt});
    return Result;
}

std::uint32_t TRecordingMidiOutput::SendShort(std::uint32_t Message)
{
    return Send(Message, std::nullopt);
}

std::uint32_t TRecordingMidiOutput::SendShortAt(std::uint32_t Message, std::int64_t DueNs)
{
    return Send(Message, DueNs);
}

std::uint32_t TRecordingMidiOutput::Send(std::uint32_t Message, std::optional<std::int64_t> DueNs)
{
    const auto Time = Clock::now();
    // Failed sends count too: after FailSend(3, 7) the third send returns 7 without reaching the
    // forward output, and the fourth goes through.
    std::uint32_t Result = ++FSends == FFailingSend ? FSendCode : 0;
    if (Result == 0 && FForward)
        Result = DueNs ? FForward->SendShortAt(Message, *DueNs) : FForward->SendShort(Message);
    FRecording->Add({TMidiCall::Send, Message, Result, Time, DueNs});
    // Runs for failed sends as well, and outside the recording's lock, so the hook may read
    // Events().
    if (FOnSend)
        FOnSend(Message);
    return Result;
}

void TRecordingMidiOutput::Reset()
{
    // Recorded before it is forwarded, so a waiting test sees the event even while the forward
    // output is still resetting.
    FRecording->Add({TMidiCall::Reset, 0, 0, Clock::now(), std::nullopt});
    if (FForward)
        FForward->Reset();
}

void TRecordingMidiOutput::Close()
{
    FRecording->Add({TMidiCall::Close, 0, 0, Clock::now(), std::nullopt});
    if (FForward)
        FForward->Close();
}

std::optional<std::string> TRecordingMidiOutput::DescribeError(std::uint32_t Code) const
{
    // Texts set by Describe win over the forward output's own.
    if (const auto Found = FTexts.find(Code); Found != FTexts.end())
        return Found->second;
    if (FForward)
        return FForward->DescribeError(Code);
    return std::nullopt;
}

} // namespace vossik::testing
