// SPDX-License-Identifier: MIT
// Colour text forms, the surface's fills, and what a redraw changed.
#include "support/PixelCheck.h"
#include "view/stage/Color.h"
#include "view/stage/Fonts.h"
#include "view/stage/Stage.h"
#include "view/stage/Changes.h"
#include "view/stage/Picture.h"
#include "view/stage/Surface.h"

#include <QtTest>

#include <algorithm>
#include <random>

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

    // What a redraw changed: every changed pixel lies in one of the
    // rectangles, and rows near each other share one.
    void changesHoldEveryChangedPixel_data()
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
    void changesHoldEveryChangedPixel()
    {
        QFETCH(QList<QPoint>, pixels);
        QFETCH(QList<QRect>, areas);
        Changes changes;
        for (const QPoint& p : pixels)
            changes.add(p.y(), p.x(), p.x());
        const std::vector<QRect> got = changes.rects();
        QCOMPARE(QList<QRect>(got.begin(), got.end()), areas);
    }

    // A picture painted frame after frame, with only some of its paint
    // changing between frames, holds after every finish exactly what the
    // same paint gives on a new surface, and the rectangles it returns hold
    // every pixel that changed. Seeded random frames: fills whole and
    // fractional, opaque and translucent, under a global alpha, and text.
    void pictureIsTheFreshPaint_data()
    {
        QTest::addColumn<int>("seed");
        for (int seed = 1; seed <= 6; ++seed)
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
    void pictureIsTheFreshPaint()
    {
        QFETCH(int, seed);
        std::mt19937 gen{std::uint32_t(seed)};
        const auto below = [&gen](int n) { return int(gen() % std::uint32_t(n)); };
        const QFont font = monoFont(10, true);
        // A frame's paint: a list of calls made on any canvas.
        struct Call {
            double x, y, w, h;
            Color c;
            double globalAlpha;
            QString text;  // a text run when not empty
        };
        const auto randomCall = [&] {
            const bool fractional = below(3) == 0;
            const auto pos = [&](int n) { return below(n) + (fractional ? below(4) * 0.25 : 0.0); };
            Call call{pos(340) - 10, pos(260) - 10, pos(120) + 0.5, pos(90) + 0.5,
                      Color{std::uint8_t(below(256)), std::uint8_t(below(256)), std::uint8_t(below(256)),
                            below(2) ? 1.0 : below(100) / 100.0},
                      below(4) ? 1.0 : below(100) / 100.0, QString()};
            if (below(8) == 0)
                call.text = QStringLiteral("mrrp %1").arg(below(100));
            return call;
        };
        const auto paint = [&font](Canvas& on, const std::vector<Call>& calls) {
            on.setFont(font);
            for (const Call& k : calls) {
                on.setGlobalAlpha(k.globalAlpha);
                if (k.text.isEmpty())
                    on.fillRect(k.x, k.y, k.w, k.h, k.c);
                else
                    on.drawText(k.x, k.y, k.text, k.c);
            }
        };
        std::vector<Call> frame;
        for (int i = 0; i < 30; ++i)
            frame.push_back(randomCall());
        Picture picture;
        QImage last = picture.surface().image().copy();
        for (int f = 0; f < 60; ++f) {
            // The next frame: the same paint, or a few calls changed,
            // added or dropped, or changed in one thing only.
            for (int n = below(4); n > 0; --n) {
                const std::size_t at = std::size_t(below(int(frame.size())));
                Call& k = frame[at];
                switch (below(7)) {
                case 0: k = randomCall(); break;
                case 1: frame.insert(frame.begin() + std::ptrdiff_t(at), randomCall()); break;
                case 2: if (frame.size() > 1) frame.erase(frame.begin() + std::ptrdiff_t(at)); break;
                case 3: k.c.g = std::uint8_t(k.c.g + 1); break;
                case 4: k.c.a = k.c.a > 0.5 ? 0.5 : 1.0; break;
                case 5: k.globalAlpha = k.globalAlpha > 0.5 ? 0.5 : 1.0; break;
                default: k.text = k.text.isEmpty() ? QStringLiteral("mew") : k.text + QLatin1Char('!');
                }
            }
            paint(picture, frame);
            const std::vector<QRect> changed = picture.finish();
            Surface fresh;
            paint(fresh, frame);
            const QImage& now = picture.surface().image();
            QVERIFY2(now == fresh.image(), qPrintable(QStringLiteral("frame %1").arg(f)));
            QRegion inside;
            for (const QRect& r : changed)
                inside += r;
            for (int y = 0; y < Surface::H; ++y)
                for (int x = 0; x < Surface::W; ++x)
                    if (now.pixel(x, y) != last.pixel(x, y))
                        QVERIFY2(inside.contains(QPoint(x, y)),
                                 qPrintable(QStringLiteral("frame %1: (%2, %3) changed outside %4 rectangles")
                                                .arg(f).arg(x).arg(y).arg(changed.size())));
            if (now == last)
                QVERIFY(changed.empty());
            last = now.copy();
        }
    }
};

QTEST_MAIN(TstSurface)
#include "tst_surface.moc"
