// vossik's command line: its options, and --help and --version answered before any display is needed.
#include "StartOptions.h"

#include <QCoreApplication>
#include <QGuiApplication>

void DescribeStartOptions(QCommandLineParser& Parser)
{
    // No display name: Qt would append it to the window's title.
    QGuiApplication::setApplicationName(QStringLiteral("vossik"));
    QGuiApplication::setApplicationVersion(QStringLiteral(VOSSIK_VERSION));
    // Desktops match the window to its menu entry and icon through this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.vossik.Vossik"));
    Parser.setApplicationDescription(
        QStringLiteral("Turns Latin or Russian text into Morse code and music: shows, plays and saves it as MIDI.\n"
                       "For the same without a window, see vossik-cli --help."));
    Parser.addHelpOption();
    Parser.addVersionOption();
}

void AnswerHelpOrVersion(QCommandLineParser& Parser, int argc, char* argv[])
{
    QStringList Arguments;
    for (int i = 0; i < argc; ++i)
        Arguments << QString::fromLocal8Bit(argv[i]);
    // Qt's own options (-platform, -style ...) are unknown here; Parser.process reports real errors later.
    Parser.parse(Arguments);
    const bool Help = Parser.isSet(QStringLiteral("help"));
    if (!Help && !Parser.isSet(QStringLiteral("version")))
        return;
    // A core application needs no display and gives the help its program name; both calls exit.
    QCoreApplication Application(argc, argv);
    if (Help)
        Parser.showHelp();
    Parser.showVersion();
}
