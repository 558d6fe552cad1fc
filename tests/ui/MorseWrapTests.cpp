// The wrapping of the Morse display and the density arithmetic, without a window.
#include "MorseWrap.h"
#include "Scaling.h"

#include <QTest>

namespace {

// Every character 10 pixels wide, as in the worked examples.
int TenPixels(std::u16string_view Text) { return static_cast<int>(Text.size()) * 10; }

// Spells CR and LF out as visible text, so a failed comparison prints which break differs. The
// copy is needed because QString::replace changes the string it is called on.
QString Show(const QString& Text)
{
    QString Shown = Text;
    return Shown.replace(u'\r', QStringLiteral("<CR>")).replace(u'\n', QStringLiteral("<LF>"));
}

// Indexes into this text serve as source offsets below: the slash is at 10 and the second word
// runs from 12 to 22. At 10 pixels a character the first word is 90 wide and the second 110.
const QString TestSos = QStringLiteral("- . ... - / ... --- ...");

} // namespace

// A fixed width per character replaces a real font, so every limit can be checked by counting: 130
// pixels hold 13 characters. The rows of wraps check the text and the offsets together,
// offsetsOfTheWorkedExamples pins exact offsets, and the MulDiv rows are independent of both.
class TMorseWrapTests : public QObject {
    Q_OBJECT
private slots:
    void wraps_data()
    {
        QTest::addColumn<QString>("Source");
        QTest::addColumn<int>("WidthLimit");
        QTest::addColumn<QString>("LineBreak");
        QTest::addColumn<QString>("Expected");

        const QString CrLf = QStringLiteral("\r\n");
        // Up to the slash the line takes 110; a space and the next code would make 150. The second
        // word is 110 wide, so it fits on a line of its own and stays in one piece.
        QTest::newRow("word and slash fit, next word moves whole")
            << TestSos << 130 << CrLf << QStringLiteral("- . ... - /\r\n... --- ...");
        // The slash would bring the first line to 110, so it moves down. The second word is wider
        // than 100 and may be split: "/ ... ---" takes 90, and the last code would need 130.
        QTest::newRow("slash begins a line, too wide a word splits between codes")
            << TestSos << 100 << CrLf << QStringLiteral("- . ... -\r\n/ ... ---\r\n...");
        QTest::newRow("a line may be filled exactly")
            << QStringLiteral("- . ... -") << 90 << CrLf << QStringLiteral("- . ... -");
        QTest::newRow("one pixel less breaks before the last code")
            << QStringLiteral("- . ... -") << 89 << CrLf << QStringLiteral("- . ...\r\n-");
        // A limit of 0 is raised to six dashes, here 60 pixels, which is exactly one of these
        // codes.
        QTest::newRow("never narrower than six dashes")
            << QStringLiteral(".-.-.- --..--") << 0 << CrLf << QStringLiteral(".-.-.-\r\n--..--");
        QTest::newRow("CR LF is one break") << QStringLiteral(".\r\n-") << 500 << CrLf << QStringLiteral(".\r\n-");
        QTest::newRow("lone CR is one break") << QStringLiteral(".\r-") << 500 << CrLf << QStringLiteral(".\r\n-");
        QTest::newRow("lone LF is one break") << QStringLiteral(".\n-") << 500 << CrLf << QStringLiteral(".\r\n-");
        // Only CR followed by LF counts as a pair; in the reverse order each character is a break
        // of its own.
        QTest::newRow("LF CR is two breaks") << QStringLiteral(".\n\r-") << 500 << CrLf << QStringLiteral(".\r\n\r\n-");
        QTest::newRow("two breaks give an empty line")
            << QStringLiteral(".\r\n\r\n-") << 500 << CrLf << QStringLiteral(".\r\n\r\n-");
        QTest::newRow("a break always breaks, even on an empty line")
            << QStringLiteral("\r\n.") << 500 << CrLf << QStringLiteral("\r\n.");
        QTest::newRow("spaces collapse and never start or end a line")
            << QStringLiteral("  .   - / \r\n  --") << 500 << CrLf << QStringLiteral(". - /\r\n--");
        // "... /" is exactly 50 wide, so the slash stays and only the code after it moves.
        QTest::newRow("a slash that fits stays at the end of a full line")
            << QStringLiteral("... / ---") << 50 << CrLf << QStringLiteral("... /\r\n---");
        QTest::newRow("the memo's own line break") << TestSos << 130 << QStringLiteral("\n")
                                                   << QStringLiteral("- . ... - /\n... --- ...");
        QTest::newRow("empty") << QString() << 130 << CrLf << QString();
    }

    void wraps()
    {
        QFETCH(QString, Source);
        QFETCH(int, WidthLimit);
        QFETCH(QString, LineBreak);
        QFETCH(QString, Expected);
        const TWrappedMorse Wrapped =
            WrapMorseDisplay(Source.toStdU16String(), WidthLimit, TenPixels, LineBreak.toStdU16String());
        QCOMPARE(Show(QString::fromStdU16String(Wrapped.Text)), Show(Expected));
        // One offset for each UTF-16 unit of the source, spaces and breaks included. The loop
        // below relies on this size when it indexes Offsets.
        QCOMPARE(Wrapped.Offsets.size(), std::size_t(Source.size()));
        // Every code character and "/" lands on the same character in the wrapped text.
        for (qsizetype P = 0; P < Source.size(); ++P) {
            // Spaces and breaks are left out because they may collapse or turn into a line break,
            // so they need not have an equal character in the result.
            if (Source[P] == u'.' || Source[P] == u'-' || Source[P] == u'/')
                QCOMPARE(Wrapped.Text[Wrapped.Offsets[P]], Source[P].unicode());
        }
    }

    void offsetsOfTheWorkedExamples()
    {
        const auto Offsets = [](int WidthLimit) {
            return WrapMorseDisplay(TestSos.toStdU16String(), WidthLimit, TenPixels, u"\r\n").Offsets;
        };
        const std::vector<std::int32_t> At130 = Offsets(130);
        for (const int P : {0, 2, 4, 5, 6, 8, 10})
            QCOMPARE(At130[P], P);
        // The space at 11 became CR LF, one character more, so everything after it moves by one.
        const std::pair<int, int> Moved[] = {{12, 13}, {13, 14}, {14, 15}, {16, 17}, {17, 18},
                                             {18, 19}, {20, 21}, {21, 22}, {22, 23}};
        for (const auto& [From, To] : Moved)
            QCOMPARE(At130[From], To);
        // At 100 the break comes before the slash, so the slash itself already moves from 10 to
        // 11.
        QCOMPARE(Offsets(100)[10], 11);
    }

    void mulDivRoundsToNearest_data()
    {
        QTest::addColumn<int>("Number");
        QTest::addColumn<int>("Ppi");
        QTest::addColumn<int>("Expected");
        QTest::newRow("bottom margin at 96") << 12 << 96 << 12;
        QTest::newRow("bottom margin at 120") << 12 << 120 << 15;
        QTest::newRow("bottom margin at 144") << 12 << 144 << 18;
        QTest::newRow("bottom margin at 192") << 12 << 192 << 24;
        QTest::newRow("memo margin at 120") << 4 << 120 << 5;
        QTest::newRow("memo margin at 144") << 4 << 144 << 6;
        // 144 / 96 is exactly 1.5, and 110 / 96 is about 1.15. The rows above divide without a
        // remainder, so only these last three show the rounding.
        QTest::newRow("half rounds up") << 1 << 144 << 2;
        QTest::newRow("below half rounds down") << 1 << 110 << 1;
        QTest::newRow("negative half rounds away from zero") << -1 << 144 << -2;
    }

    void mulDivRoundsToNearest()
    {
        QFETCH(int, Number);
        QFETCH(int, Ppi);
        QFETCH(int, Expected);
        QCOMPARE(MulDiv(Number, Ppi, 96), Expected);
    }
};

// No application object is created, which suffices because the width measure is a plain function
// and no font is asked for.
QTEST_APPLESS_MAIN(TMorseWrapTests)
#include "MorseWrapTests.moc"
