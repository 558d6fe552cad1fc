// The main window for tests: its messages are recorded and its players play into a recording MIDI output.
#pragma once

#include "RecordingMidiOutput.h"
#include "Unit1.h"

#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct TShownMessage {
    bool Error;
    QString Text;
    bool operator==(const TShownMessage&) const = default;
};

// Holds the player's thread inside each MIDI send until the test lets it pass, so the test
// sees the window at a known point of the playback. Open lets everything pass from then on.
class TSendGate {
public:
    void Pass(std::uint32_t)
    {
        std::unique_lock Lock(FMutex);
        ++FArrived;
        FChanged.notify_all();
        FChanged.wait(Lock, [this] { return FOpen || FPermits > 0; });
        if (!FOpen)
            --FPermits;
    }
    // Waits until the Count-th send (from 1) has arrived at the gate.
    bool WaitForSend(int Count)
    {
        std::unique_lock Lock(FMutex);
        return FChanged.wait_for(Lock, std::chrono::seconds(5), [&] { return FArrived >= Count; });
    }
    void Permit()
    {
        std::lock_guard Lock(FMutex);
        ++FPermits;
        FChanged.notify_all();
    }
    void Open()
    {
        std::lock_guard Lock(FMutex);
        FOpen = true;
        FChanged.notify_all();
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    int FArrived = 0, FPermits = 0;
    bool FOpen = false;
};

class TTestForm : public TForm1 {
public:
    // Shared so that a test can still read them after the window is gone.
    std::shared_ptr<std::vector<TShownMessage>> Messages = std::make_shared<std::vector<TShownMessage>>();
    // The recording of the last player's output.
    std::shared_ptr<vossik::testing::TMidiRecording> Recording;
    // Prepares each new output (failures, gates) before the player gets it.
    std::function<void(vossik::testing::TRecordingMidiOutput&)> SetUpOutput;
    int PlayersCreated = 0;

protected:
    void ShowInformation(const QString& Text) override { Messages->push_back({false, Text}); }
    void ShowError(const QString& Text) override { Messages->push_back({true, Text}); }

    std::unique_ptr<vossik::TMorsePlayer> CreatePlayer(const vossik::TMorseSequence& Sequence,
                                                       std::uint8_t Note) override
    {
        ++PlayersCreated;
        Recording = std::make_shared<vossik::testing::TMidiRecording>();
        auto Output = std::make_unique<vossik::testing::TRecordingMidiOutput>(Recording);
        if (SetUpOutput)
            SetUpOutput(*Output);
        return std::make_unique<vossik::TMorsePlayer>(Sequence, Note, std::move(Output));
    }
};
