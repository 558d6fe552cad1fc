// Linked beside the program's own main to make vossik_autoplay: the window presses Play as soon as its event loop runs.
#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace {

void PressPlayOnceRunning()
{
    QTimer::singleShot(0, qApp, [] {
        for (QWidget* Window : QApplication::topLevelWidgets())
            if (auto* Play = Window->findChild<QPushButton*>(QStringLiteral("BtnPlay")))
                Play->click();
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(PressPlayOnceRunning)
