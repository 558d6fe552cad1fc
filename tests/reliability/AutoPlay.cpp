// Linked beside the program's own main to make vossik_autoplay: the window presses Play as soon as its event loop runs (or VOSSIK_CLICK_AFTER_MS later, as a user would), and with VOSSIK_HIGHLIGHT_LOG set logs the click and every change of the Morse memo's highlight on the monotonic clock.
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// "click NS" once, then "highlight NS LENGTH" whenever the memo's selection changes (LENGTH 0: none).
std::FILE* HighlightLog = nullptr;

void Log(const char* What, long long Length)
{
    if (!HighlightLog)
        return;
    const auto Ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    std::fprintf(HighlightLog, "%s %lld %lld\n", What, static_cast<long long>(Ns), Length);
    std::fflush(HighlightLog);
}

void PressPlayOnceRunning()
{
    if (const char* Path = std::getenv("VOSSIK_HIGHLIGHT_LOG"))
        HighlightLog = std::fopen(Path, "w");
    const char* After = std::getenv("VOSSIK_CLICK_AFTER_MS");
    QTimer::singleShot(After ? std::atoi(After) : 0, qApp, [] {
        for (QWidget* Window : QApplication::topLevelWidgets()) {
            if (auto* Memo = Window->findChild<QPlainTextEdit*>(QStringLiteral("MemoMorse")))
                QObject::connect(Memo, &QPlainTextEdit::selectionChanged, Memo, [Memo] {
                    const QTextCursor Cursor = Memo->textCursor();
                    Log("highlight", Cursor.selectionEnd() - Cursor.selectionStart());
                });
            if (auto* Play = Window->findChild<QPushButton*>(QStringLiteral("BtnPlay"))) {
                Log("click", 0);
                Play->click();
            }
        }
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(PressPlayOnceRunning)
