// vossik's command line: its options, and --help and --version answered before any display is needed.
#pragma once

#include <QCommandLineParser>

// Sets the application's name, version and desktop file name, and describes vossik's options to Parser.
void DescribeStartOptions(QCommandLineParser& Parser);

// Prints the help or the version and exits when either was asked for; otherwise returns, and
// the caller checks the whole command line with Parser.process once the application exists.
// Needs no display.
void AnswerHelpOrVersion(QCommandLineParser& Parser, int argc, char* argv[]);
