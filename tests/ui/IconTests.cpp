// The icon: the PNGs that the icon theme installs, in six square sizes with transparency, and the window's own icon in the small ones.
#include "WindowIcon.h"

#include <QImage>
#include <QTest>

namespace {

const QList<int> ThemeSizes = {16, 32, 48, 64, 128, 256};
// The title bar and the task switcher; the desktop takes the larger sizes from the theme.
const QList<int> WindowSizes = {16, 32, 48, 64};

void AddSizes(const QList<int>& Sizes)
{
    QTest::addColumn<int>("Size");
    for (const int Size : Sizes)
        QTest::addRow("%d", Size) << Size;
}

QImage InstalledPng(int Size) { return QImage(QStringLiteral(VOSSIK_ICON_DIR "/%1.png").arg(Size), "PNG"); }

} // namespace

class TIconTests : public QObject {
    Q_OBJECT
private slots:
    void installedPngHasItsSizeAndAlpha_data() { AddSizes(ThemeSizes); }
    // The rounded corners are see-through, so the corner pixel shows that transparency is really used.
    void installedPngHasItsSizeAndAlpha()
    {
        QFETCH(int, Size);
        const QImage Png = InstalledPng(Size);
        QVERIFY2(!Png.isNull(), "the PNG is missing or unreadable");
        QCOMPARE(Png.size(), QSize(Size, Size));
        QVERIFY(Png.hasAlphaChannel());
        QCOMPARE(Png.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(Png.pixelColor(Size / 2, Size / 2).alpha(), 255);
    }

    // The window shows the very same picture as the menu.
    void windowIconIsTheInstalledPng_data() { AddSizes(WindowSizes); }
    void windowIconIsTheInstalledPng()
    {
        QFETCH(int, Size);
        const QIcon Icon = VossikIcon();
        QVERIFY(Icon.availableSizes().contains(QSize(Size, Size)));
        const QImage Image = Icon.pixmap(QSize(Size, Size)).toImage();
        QCOMPARE(Image.size(), QSize(Size, Size));
        QVERIFY(Image.hasAlphaChannel());
        QCOMPARE(Image, InstalledPng(Size).convertToFormat(Image.format()));
    }

    // Every size the window holds goes to the X server when the window is created: no more than it shows.
    void windowIconHoldsOnlyTheSmallSizes()
    {
        QList<QSize> Expected;
        for (const int Size : WindowSizes)
            Expected << QSize(Size, Size);
        QCOMPARE(VossikIcon().availableSizes(), Expected);
    }
};

QTEST_MAIN(TIconTests)
#include "IconTests.moc"
