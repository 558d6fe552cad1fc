// The icon: the PNGs that the icon theme installs and the window's own icon, in six square sizes with transparency.
#include "WindowIcon.h"

#include <QImage>
#include <QTest>

namespace {

void AddSizes()
{
    QTest::addColumn<int>("Size");
    for (const int Size : {16, 32, 48, 64, 128, 256})
        QTest::addRow("%d", Size) << Size;
}

QImage InstalledPng(int Size) { return QImage(QStringLiteral(VOSSIK_ICON_DIR "/%1.png").arg(Size), "PNG"); }

} // namespace

class TIconTests : public QObject {
    Q_OBJECT
private slots:
    void installedPngHasItsSizeAndAlpha_data() { AddSizes(); }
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
    void windowIconIsTheInstalledPng_data() { AddSizes(); }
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
};

QTEST_MAIN(TIconTests)
#include "IconTests.moc"
