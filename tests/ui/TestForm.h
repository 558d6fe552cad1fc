// The main window for tests: its messages are recorded and its players play into a recording MIDI output.
#pragma once

#include "RecordingMidiOutput.h"
#include "Unit1.h"

#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QString>
#include <QTest>
#include <QTimer>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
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
    // Runs as a message is shown, to look at the window at that moment.
    std::function<void()> OnMessage;
    // What the save dialog answers; nothing means the user cancels.
    std::optional<QString> SaveAnswer;
    int SaveAsked = 0;
    // Creating a player fails with this error when set.
    std::optional<std::string> PlayerFailure;
    // Players play through the default MIDI output, as in the program, instead of a recording.
    bool DefaultOutput = false;

    // The window's own save dialog and message boxes, for the tests that look at them.
    std::optional<QString> AskInSaveDialog() { return TForm1::AskSaveFileName(); }
    void ShowInformationBox(const QString& Text) { TForm1::ShowInformation(Text); }
    void ShowErrorBox(const QString& Text) { TForm1::ShowError(Text); }

protected:
    void ShowInformation(const QString& Text) override { Record({false, Text}); }
    void ShowError(const QString& Text) override { Record({true, Text}); }

    std::optional<QString> AskSaveFileName() override
    {
        ++SaveAsked;
        return SaveAnswer;
    }

    std::unique_ptr<vossik::TMorsePlayer> CreatePlayer(const vossik::TMorseSequence& Sequence,
                                                       std::uint8_t Note) override
    {
        ++PlayersCreated;
        if (PlayerFailure)
            throw std::runtime_error(*PlayerFailure);
        if (DefaultOutput)
            return TForm1::CreatePlayer(Sequence, Note);
        Recording = std::make_shared<vossik::testing::TMidiRecording>();
        auto Output = std::make_unique<vossik::testing::TRecordingMidiOutput>(Recording);
        if (SetUpOutput)
            SetUpOutput(*Output);
        return std::make_unique<vossik::TMorsePlayer>(Sequence, Note, std::move(Output));
    }

private:
    void Record(TShownMessage Message)
    {
        Messages->push_back(std::move(Message));
        if (OnMessage)
            OnMessage();
    }
};

// The text field inside a spin edit, where the user types.
inline QLineEdit* EditOf(const TSpinEdit* SpinEdit) { return SpinEdit->findChild<QLineEdit*>(); }

// The controls as they look while idle or finished: Play offered, everything editable, the
// Musical group enabled only in Musical mode, the highlight timer off.
inline bool HasIdleLook(const TTestForm& Form)
{
    return Form.BtnPlay->text() == QStringLiteral("Play") && Form.BtnPlay->isEnabled() && !Form.Edit1->isReadOnly() &&
           Form.SpinEdit1->isEnabled() && Form.RadioMorse->isEnabled() && Form.RadioMusical->isEnabled() &&
           Form.GroupMusic->isEnabled() == Form.RadioMusical->isChecked() && !Form.PlaybackTimer->isActive();
}

// The controls as they look while playing or stopping: Stop shown, input locked, timer on.
inline bool HasPlayingLook(const TTestForm& Form)
{
    return Form.BtnPlay->text() == QStringLiteral("Stop") && Form.Player() != nullptr && Form.Edit1->isReadOnly() &&
           !Form.SpinEdit1->isEnabled() && !Form.RadioMorse->isEnabled() && !Form.RadioMusical->isEnabled() &&
           !Form.GroupMusic->isEnabled() && Form.PlaybackTimer->isActive();
}

// The ids of this process's threads.
inline QSet<QString> Threads()
{
    const QStringList Ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return QSet<QString>(Ids.cbegin(), Ids.cend());
}

// A window shown offscreen, as a user would first see it.
inline std::unique_ptr<TTestForm> ShownForm()
{
    auto Form = std::make_unique<TTestForm>();
    Form->show();
    if (!QTest::qWaitForWindowExposed(Form.get()))
        qFatal("the window was not exposed");
    return Form;
}
