// The program's entry: the application object, the one main window and the event loop.
#include "StartOptions.h"
#include "CloseOnStopSignals.h"
#include "DisplayCheck.h"
#include "Unit1.h"

#include "MorseEngine.h"

#include <QApplication>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char* argv[])
{
    QCommandLineParser Parser;
    DescribeStartOptions(Parser);
    AnswerHelpOrVersion(Parser, argc, argv);
#ifdef Q_OS_LINUX
    // Without a display Qt would abort with a crash; say what to do instead.
    if (!CanOpenWindow()) {
        std::fputs("No display found: Vossik's window needs one. Without it, use vossik-cli: vossik-cli --help lists what it does.\n", stderr);
        return 1;
    }
#endif
    int Status, Signal;
    {
        // Fontconfig reads its configuration, a quarter of the window's start-up, on a thread of its
        // own while the application connects to the display; Qt's font database then finds it read.
        std::jthread ReadingFontConfiguration(FcInit);
        QApplication Application(argc, argv);
        ReadingFontConfiguration.join();
        Parser.process(Application);
        const TCloseOnStopSignals CloseOnSignal;
        TForm1 Form1;
        Form1.show();
        // The audio libraries load while the user reads the window, not after the click on Play.
        std::thread Preparing(vossik::PrepareMidiOutputs);
        Status = Application.exec();
        Preparing.join();
        Signal = CloseOnSignal.Caught();
    }
    // Ended by a signal: now that the player is freed, end the way that signal does.
    if (Signal != 0)
        vossik::ExitBySignal(Signal);
    return Status;
}
