// The vossik program's command line: --help and --version answer with no display at all, and unknown options are refused.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

// Runs the built program as a separate process and checks its exit code and both output streams.
// RunVossik starts it with a given environment, waits for its end and returns the three results as
// a TRun. NoDisplay supplies an environment in which no display can be found, while the test for
// unknown options chooses the offscreen platform instead.
struct TRun {
    int ExitCode;
    QString Out;
    QString Err;
};

TRun RunVossik(const QStringList& Arguments, const QProcessEnvironment& Environment)
{
    QProcess Process;
    Process.setProcessEnvironment(Environment);
    Process.start(QStringLiteral(VOSSIK_PROGRAM), Arguments);
    // This is false after ten seconds or if the program could not be started. QVERIFY cannot be
    // used here because it returns without a value.
    if (!Process.waitForFinished(10000))
        qFatal("vossik did not finish");
    // After a crash exitCode is not meaningful, so -1 stands in and matches none of the expected
    // codes.
    return {Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1,
            QString::fromUtf8(Process.readAllStandardOutput()), QString::fromUtf8(Process.readAllStandardError())};
}

QProcessEnvironment NoDisplay()
{
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM has to go too: a value such as "offscreen" would let Qt start without a
    // display.
    for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        Environment.remove(QLatin1String(Name));
    return Environment;
}

} // namespace

class TStartOptionsTests : public QObject {
    Q_OBJECT
private slots:
    void answersWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("Arguments");
        QTest::addColumn<QString>("Expected");
        const QString Version = QStringLiteral("vossik " VOSSIK_VERSION "\n");
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << Version;
        QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << Version;
        // An empty expectation marks a help row, whose text is checked only in part.
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << QString();
        // "Fusion" is the value of -style, so the program must still find -h behind an option and
        // its value.
        QTest::newRow("-h after a Qt option") << QStringList{QStringLiteral("-style"), QStringLiteral("Fusion"), QStringLiteral("-h")}
                                              << QString();
    }

    void answersWithoutDisplay()
    {
        QFETCH(QStringList, Arguments);
        QFETCH(QString, Expected);
        const TRun Run = RunVossik(Arguments, NoDisplay());
        QCOMPARE(Run.ExitCode, 0);
        // Nothing may appear on the error stream, not even a warning about the missing display.
        QCOMPARE(Run.Err, QString());
        if (!Expected.isEmpty()) {
            QCOMPARE(Run.Out, Expected);
        } else {
            QVERIFY2(Run.Out.startsWith(QStringLiteral("Usage: ")), qPrintable(Run.Out));
            QVERIFY(Run.Out.contains(QStringLiteral("--version")));
        }
    }

    void withoutDisplayOtherwiseSaysSo()
    {
        const TRun Run = RunVossik({}, NoDisplay());
        QCOMPARE(Run.ExitCode, 1);
        // An unknown option also exits with 1, so the message is what tells the two failures
        // apart.
        QVERIFY2(Run.Err.contains(QStringLiteral("No display")), qPrintable(Run.Err));
    }

    void refusesUnknownOption()
    {
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        // With a platform that needs no display, the run cannot end in the "No display" error, and
        // the option itself is what gets refused.
        Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const TRun Run = RunVossik({QStringLiteral("--no-such-option")}, Environment);
        QCOMPARE(Run.ExitCode, 1);
        QVERIFY2(Run.Err.contains(QStringLiteral("Unknown option 'no-such-option'")), qPrintable(Run.Err));
    }
};

// The tests open no window of their own, so a core application is enough and they run without a
// display.
QTEST_GUILESS_MAIN(TStartOptionsTests)
#include "StartOptionsTests.moc"
