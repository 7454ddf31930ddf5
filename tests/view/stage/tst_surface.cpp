// Colour text forms and the surface's fills.
#include "support/PixelCheck.h"
#include "view/stage/Color.h"
#include "view/stage/Fonts.h"
#include "view/stage/Stage.h"
#include "view/stage/Surface.h"

#include <QtTest>

using namespace wumble;
using namespace wumble::test;

// Compile-time parsing: these fail the build if wrong.
static_assert(C("#c39a76") == Color{0xc3, 0x9a, 0x76, 1.0});
static_assert(C("#fff") == Color{255, 255, 255, 1.0});
static_assert(C("rgba(120,150,200,.6)") == Color{120, 150, 200, 0.6});
static_assert(C("rgba(255, 248, 236, .55)").a == 0.55);
static_assert(!parseColor("#12345"));
static_assert(!parseColor("rgba(256,0,0,1)"));
static_assert(!parseColor("rgba(1,2,3)"));
static_assert(sway(0) == 0 && sway(1) == 1 && sway(2) == 0 && sway(3) == -1 && sway(4) == 0);
static_assert(sway(1, 2) == -1);

class TstSurface : public QObject {
    Q_OBJECT
private slots:
    void startsTransparent()
    {
        Surface s;
        QCOMPARE(s.image().size(), QSize(320, 240));
        QCOMPARE(s.pixelColor(0, 0).alpha(), 0);
    }

    void opaqueFillAndClip()
    {
        Surface s;
        // Cell (158, 118) of size 4 by 4 reaches past the grid and is clipped.
        px(s, 158, 118, 4, 4, C("#c39a76"));
        QCOMPARE(pixelHex(s, 319, 239), QStringLiteral("#c39a76"));
        QCOMPARE(pixelHex(s, 316, 236), QStringLiteral("#c39a76"));
        QCOMPARE(s.pixelColor(315, 236).alpha(), 0);
        // A negative origin is clipped too.
        s.fillRect(-5, -5, 6, 6, C("#fff"));
        QCOMPARE(pixelHex(s, 0, 0), QStringLiteral("#ffffff"));
        QCOMPARE(s.pixelColor(1, 1).alpha(), 0);
    }

    void sourceOverBlend_data()
    {
        QTest::addColumn<double>("globalAlpha");
        QTest::addColumn<QString>("expected");
        // rgba(120,150,200,.6) over #000000: 0.6 * colour.
        QTest::newRow("plain") << 1.0 << "#485a78";
        // Global alpha 0.5 halves the fill's alpha: 0.3 * colour.
        QTest::newRow("global alpha") << 0.5 << "#242d3c";
    }
    void sourceOverBlend()
    {
        QFETCH(double, globalAlpha);
        QFETCH(QString, expected);
        Surface s;
        s.fillRect(0, 0, 10, 10, C("#000"));
        s.setGlobalAlpha(globalAlpha);
        s.fillRect(0, 0, 10, 10, C("rgba(120,150,200,.6)"));
        const QColor c = s.pixelColor(5, 5);
        QCOMPARE(c.alpha(), 255);
        // Within one step of 8-bit rounding per channel.
        const QColor e(expected);
        QVERIFY2(qAbs(c.red() - e.red()) <= 1 && qAbs(c.green() - e.green()) <= 1 && qAbs(c.blue() - e.blue()) <= 1,
                 qPrintable(hex(c)));
    }

    void fractionalEdgesCoverProportionally()
    {
        Surface s;
        s.fillRect(0, 0, 20, 20, C("#000"));
        // x 2.5 to 5.25: pixel 2 half covered, 3 and 4 whole, 5 a quarter.
        s.fillRect(2.5, 0, 2.75, 1, C("#fff"));
        QCOMPARE(s.pixelColor(1, 0).red(), 0);
        QVERIFY(qAbs(s.pixelColor(2, 0).red() - 128) <= 1);
        QCOMPARE(s.pixelColor(3, 0).red(), 255);
        QCOMPARE(s.pixelColor(4, 0).red(), 255);
        QVERIFY(qAbs(s.pixelColor(5, 0).red() - 64) <= 1);
        QCOMPARE(s.pixelColor(6, 0).red(), 0);
    }

    void boldMonoMetrics()
    {
        Surface s;
        s.setFont(monoFont(10, true));
        // Six characters of DejaVu Sans Mono Bold at 10 px.
        QVERIFY2(qAbs(s.measureText(QStringLiteral("wumble")) - 36.09) < 0.1,
                 qPrintable(QString::number(s.measureText(QStringLiteral("wumble")))));
        QCOMPARE(s.font().family(), monoFont(10).family());
    }
};

QTEST_MAIN(TstSurface)
#include "tst_surface.moc"
