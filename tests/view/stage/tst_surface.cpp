// SPDX-License-Identifier: MIT
// Colour text forms, the surface's fills, and what a redraw changed.
#include "support/PixelCheck.h"
#include "view/stage/Color.h"
#include "view/stage/Fonts.h"
#include "view/stage/Stage.h"
#include "view/stage/Changes.h"
#include "view/stage/Surface.h"

#include <QtTest>

#include <algorithm>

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
        QTest::addColumn<QString>("under");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<double>("globalAlpha");
        QTest::addColumn<double>("left");  // the fill's left edge; pixel 0 is read
        QTest::addColumn<QString>("expected");
        // Each channel is round(colour * a + under * (1 - a)), rounded once.
        QTest::newRow("over black") << "#000000" << "rgba(120,150,200,.6)" << 1.0 << 0.0 << "#485a78";
        QTest::newRow("global alpha over black") << "#000000" << "rgba(120,150,200,.6)" << 0.5 << 0.0 << "#242d3c";
        // The ground shadow over the rug: 58*.2 + 224*.8 = 190.8, 45*.2 + 115*.8 = 101,
        // 38*.2 + 107*.8 = 93.2. Rounding the two parts apart gives #bf655e.
        QTest::newRow("shadow over rug") << "#e0736b" << "rgba(58,45,38,.2)" << 1.0 << 0.0 << "#bf655d";
        QTest::newRow("global alpha over rug") << "#e0736b" << "rgba(58,45,38,.4)" << 0.5 << 0.0 << "#bf655d";
        QTest::newRow("half covered over rug") << "#e0736b" << "rgba(58,45,38,.4)" << 1.0 << 0.5 << "#bf655d";
        // 253*.3 + 68*.7 = 123.5 exactly, which rounds up (doubles give 123.4999...).
        QTest::newRow("half rounds up") << "#444444" << "rgba(253,253,253,.3)" << 1.0 << 0.0 << "#7c7c7c";
    }
    void sourceOverBlend()
    {
        QFETCH(QString, under);
        QFETCH(QString, fill);
        QFETCH(double, globalAlpha);
        QFETCH(double, left);
        QFETCH(QString, expected);
        const auto u = parseColor(under.toStdString());
        const auto f = parseColor(fill.toStdString());
        QVERIFY(u && f);
        Surface s;
        s.fillRect(0, 0, 10, 10, *u);
        s.setGlobalAlpha(globalAlpha);
        s.fillRect(left, 0, 10 - left, 10, *f);
        QCOMPARE(s.pixelColor(0, 5).alpha(), 255);
        QCOMPARE(pixelHex(s, 0, 5), expected);
    }

    void fractionalEdgesCoverProportionally()
    {
        Surface s;
        s.fillRect(0, 0, 20, 20, C("#000"));
        // x 2.5 to 5.25: pixel 2 half covered, 3 and 4 whole, 5 a quarter.
        s.fillRect(2.5, 0, 2.75, 1, C("#fff"));
        QCOMPARE(s.pixelColor(1, 0).red(), 0);
        QCOMPARE(s.pixelColor(2, 0).red(), 128);  // 127.5, a half rounds up
        QCOMPARE(s.pixelColor(3, 0).red(), 255);
        QCOMPARE(s.pixelColor(4, 0).red(), 255);
        QCOMPARE(s.pixelColor(5, 0).red(), 64);  // 63.75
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

    // What a redraw changed: every pixel that differs lies in one of the
    // rectangles, rows near each other share one, and the shown picture is
    // the drawn one afterwards.
    void takeChangesFindsEveryChangedPixel_data()
    {
        QTest::addColumn<QList<QPoint>>("pixels");
        QTest::addColumn<QList<QRect>>("areas");
        QTest::newRow("nothing") << QList<QPoint>{} << QList<QRect>{};
        QTest::newRow("one pixel") << QList<QPoint>{{100, 120}} << QList<QRect>{QRect(100, 120, 1, 1)};
        QTest::newRow("the corners of the surface")
            << QList<QPoint>{{0, 0}, {319, 0}, {0, 239}, {319, 239}}
            << QList<QRect>{QRect(0, 0, 320, 1), QRect(0, 239, 320, 1)};
        QTest::newRow("rows close together share a rectangle")
            << QList<QPoint>{{50, 10}, {60, 18}, {40, 26}} << QList<QRect>{QRect(40, 10, 21, 17)};
        QTest::newRow("rows far apart do not")
            << QList<QPoint>{{50, 10}, {60, 19}} << QList<QRect>{QRect(50, 10, 1, 1), QRect(60, 19, 1, 1)};
        QList<QPoint> scattered;
        for (int y = 5; y < 240; y += 20)
            scattered << QPoint(y, y);
        QTest::newRow("many apart: the rectangle around them")
            << scattered << QList<QRect>{QRect(QPoint(5, 5), QPoint(225, 225))};
    }
    void takeChangesFindsEveryChangedPixel()
    {
        QFETCH(QList<QPoint>, pixels);
        QFETCH(QList<QRect>, areas);
        Surface drawn;
        drawn.fillRect(0, 0, 320, 240, C("#c39a76"));
        QImage shown = drawn.image().copy();
        // The same colour at another alpha differs too.
        for (const QPoint& p : pixels)
            shown.setPixel(p, p.x() % 2 ? qRgba(0, 0, 0, 0) : qRgba(0xc3, 0x9a, 0x76, 0xfe));
        const std::vector<QRect> got = takeChanges(drawn.image(), shown);
        QCOMPARE(QList<QRect>(got.begin(), got.end()), areas);
        QVERIFY(shown == drawn.image());
    }

    // Rows compared to their last pixel: a change at the right end of a row
    // whose left part is the same is found.
    void takeChangesReadsWholeRows()
    {
        Surface drawn;
        drawn.fillRect(0, 0, 320, 240, C("#c39a76"));
        drawn.fillRect(319, 7, 1, 1, C("#000"));
        QImage shown = drawn.image().copy();
        drawn.fillRect(319, 7, 1, 1, C("#fff"));
        const std::vector<QRect> got = takeChanges(drawn.image(), shown);
        QCOMPARE(QList<QRect>(got.begin(), got.end()), QList<QRect>{QRect(319, 7, 1, 1)});
        QVERIFY(shown == drawn.image());
    }
};

QTEST_MAIN(TstSurface)
#include "tst_surface.moc"
