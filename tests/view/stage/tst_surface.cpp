// SPDX-License-Identifier: MIT
// Colour text forms and the surface's fills.
#include "support/PixelCheck.h"
#include "view/stage/Color.h"
#include "view/stage/Fonts.h"
#include "view/stage/Stage.h"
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

    // A recorded picture painted again inside a rectangle: there, the
    // pixels of painting it all; elsewhere, what the surface held. The
    // rectangles cut through fractional edges, a translucent fill and text.
    void replayPaintsInsideTheClipOnly_data()
    {
        QTest::addColumn<QRect>("clip");
        QTest::newRow("through the fractional edges") << QRect(40, 30, 21, 50);
        QTest::newRow("one column at a fractional edge") << QRect(70, 0, 1, 240);
        QTest::newRow("through the text") << QRect(0, 0, 24, 236);
        QTest::newRow("through the group") << QRect(70, 70, 40, 160);
        QTest::newRow("the whole surface") << QRect(0, 0, 320, 240);
        QTest::newRow("reaching past the surface") << QRect(300, 220, 50, 50);
    }
    void replayPaintsInsideTheClipOnly()
    {
        QFETCH(QRect, clip);
        const auto picture = [](Surface& s) {
            s.fillRect(0, 0, 320, 240, C("#c39a76"));
            s.fillRect(20.5, 40.25, 50.5, 30.5, C("rgba(120,150,200,.6)"));
            s.setGlobalAlpha(0.5);
            s.fillRect(10, 200, 300.75, 39.5, C("#e0567a"));
            s.setGlobalAlpha(1);
            s.setFont(monoFont(10, true));
            s.drawText(9, 232, QStringLiteral("wumble"), C("#fff8ec"));
            // A group of a fractional and a translucent fill, over the others.
            s.paintGroup(s.recordGroup([](Surface& g) {
                g.fillRect(60.5, 60, 20, 20.25, C("#3a6272"));
                g.fillRect(0, 220, 30, 10, C("rgba(0,0,0,.5)"));
            }));
        };
        Surface full;
        picture(full);
        PaintList list;
        Surface s;
        s.recordInto(&list);
        picture(s);
        s.recordInto(nullptr);
        QCOMPARE(s.pixelColor(100, 100).alpha(), 0);  // written down, not painted
        s.image().fill(qRgb(1, 2, 3));
        s.replay(list, clip);
        for (int y = 0; y < Surface::H; ++y)
            for (int x = 0; x < Surface::W; ++x) {
                const QRgb want = clip.contains(x, y) ? full.image().pixel(x, y) : qRgb(1, 2, 3);
                if (s.image().pixel(x, y) != want)
                    QFAIL(qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
            }
    }

    // Where two recorded pictures can differ: the boxes of the operations
    // that differ, found pair by pair when the lists are as long, and the
    // boxes of everything between the common start and end otherwise.
    void changedAreasOfTwoLists_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QList<QRect>>("areas");
        QTest::newRow("nothing") << "none" << QList<QRect>{};
        QTest::newRow("a colour") << "colour" << QList<QRect>{QRect(100, 100, 10, 10)};
        QTest::newRow("a move") << "move" << QList<QRect>{QRect(100, 100, 10, 10), QRect(200, 150, 10, 10)};
        QTest::newRow("the last fill once more") << "repeat" << QList<QRect>{QRect(10, 200, 4, 4)};
        QTest::newRow("a fill put in") << "insert" << QList<QRect>{QRect(150, 20, 6, 6)};
        // Not the wide fill the two changes enclose, which stays as it was.
        QTest::newRow("a fill put in, another moved further on")
            << "insert move" << QList<QRect>{QRect(150, 20, 6, 6), QRect(100, 100, 10, 10), QRect(200, 150, 10, 10)};
        QTest::newRow("a global alpha") << "alpha" << QList<QRect>{QRect(10, 200, 4, 4)};
        QTest::newRow("a text") << "text" << QList<QRect>{};
    }
    void changedAreasOfTwoLists()
    {
        QFETCH(QString, change);
        QFETCH(QList<QRect>, areas);
        const auto record = [](const QString& change) {
            PaintList list;
            Surface s;
            s.recordInto(&list);
            s.fillRect(0, 0, 320, 240, C("#c39a76"));
            if (change.contains("insert"))
                s.fillRect(150, 20, 6, 6, C("#fff"));
            s.fillRect(0, 60, 320, 120, C("#8a5a3b"));
            const bool move = change.contains("move");
            s.fillRect(move ? 200 : 100, move ? 150 : 100, 10, 10,
                       change == "colour" ? C("#000") : C("#fff"));
            s.setFont(monoFont(10, true));
            s.drawText(9, 232, change == "text" ? QStringLiteral("wumbly") : QStringLiteral("wumble"), C("#fff"));
            s.setGlobalAlpha(change == "alpha" ? 0.5 : 1);
            s.fillRect(10, 200, 4, 4, C("rgba(0,0,0,.5)"));
            if (change == "repeat")
                s.fillRect(10, 200, 4, 4, C("rgba(0,0,0,.5)"));
            return list;
        };
        const PaintList before = record(QStringLiteral("none"));
        const PaintList after = record(change);
        std::vector<QRect> got = changedAreas(before, after);
        if (change == "text") {
            // The text's box: its ink and a margin around it.
            QCOMPARE(int(got.size()), 1);
            QVERIFY(got[0].contains(QRect(9, 224, 30, 8)));
            QVERIFY(QRect(0, 215, 60, 25).contains(got[0]));
            return;
        }
        std::sort(got.begin(), got.end(), [](const QRect& a, const QRect& b) { return a.y() < b.y(); });
        QCOMPARE(QList<QRect>(got.begin(), got.end()), areas);
    }

    // Groups in the same place: the same object changes nothing; another
    // one changes where their own operations differ, not all over them.
    void changedAreasOfGroups_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QList<QRect>>("areas");
        QTest::newRow("the same group") << "none" << QList<QRect>{};
        QTest::newRow("the same fills again") << "again" << QList<QRect>{};
        QTest::newRow("a fill of it in another colour") << "colour" << QList<QRect>{QRect(100, 100, 10, 10)};
        QTest::newRow("a fill of it moved") << "move" << QList<QRect>{QRect(100, 100, 10, 10), QRect(200, 150, 10, 10)};
        QTest::newRow("one more fill in it") << "insert" << QList<QRect>{QRect(150, 20, 6, 6)};
        // Not told apart inside: all the group paints.
        QTest::newRow("its fills without the group") << "plain" << QList<QRect>{QRect(20, 20, 90, 90)};
    }
    void changedAreasOfGroups()
    {
        QFETCH(QString, change);
        QFETCH(QList<QRect>, areas);
        const auto fills = [](const QString& change) {
            return [change](Surface& s) {
                s.fillRect(20, 20, 10, 10, C("#fff"));
                if (change == "insert")
                    s.fillRect(150, 20, 6, 6, C("#fff"));
                s.fillRect(change == "move" ? 200 : 100, change == "move" ? 150 : 100, 10, 10,
                           change == "colour" ? C("#fff") : C("#000"));
            };
        };
        Surface s;
        const PaintGroup kept = s.recordGroup(fills(QStringLiteral("none")));
        const auto record = [&](const QString& change) {
            PaintList list;
            s.recordInto(&list);
            s.fillRect(0, 0, 320, 240, C("#c39a76"));
            if (change == "plain")
                fills(change)(s);
            else
                s.paintGroup(change == "none" ? kept : s.recordGroup(fills(change)));
            s.fillRect(0, 200, 320, 4, C("#8a5a3b"));
            s.recordInto(nullptr);
            return list;
        };
        std::vector<QRect> got = changedAreas(record(QStringLiteral("none")), record(change));
        std::sort(got.begin(), got.end(), [](const QRect& a, const QRect& b) { return a.y() < b.y(); });
        QCOMPARE(QList<QRect>(got.begin(), got.end()), areas);
    }
};

QTEST_MAIN(TstSurface)
#include "tst_surface.moc"
