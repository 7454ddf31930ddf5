// SPDX-License-Identifier: MIT
// The cat layer: shadows, body with pose and deformation, pupils, happy eyes
// and blush, hearts and nameplate, checked pixel by pixel on a surface that
// holds only a plain background under the cat.
#include "support/FakeBridge.h"
#include "support/FakeTime.h"
#include "support/PixelCheck.h"
#include "view/PetCore.h"
#include "view/cat/CatPainter.h"
#include "view/cat/Sprites.h"
#include "view/settings/SettingsStore.h"
#include "view/stage/Fonts.h"
#include "view/stage/Stage.h"

#include <QDir>
#include <QtTest>

#include <functional>

using namespace wumble;
using namespace wumble::test;

namespace {

constexpr Color BG = C("#40a0a0");
const QString BG_HEX = QStringLiteral("#40a0a0");
const QString K = QStringLiteral("#3a2d26");
const QString PINK = QStringLiteral("#e98a9b");
const QString PUPIL = QStringLiteral("#1e2f4d");
const QString BLUSH = QStringLiteral("#ef9db0");
const QString EYE = QStringLiteral("#5b8fd0");
const QString EYE_SHADE = QStringLiteral("#3a63a0");

// A wall-clock time on a 500 ms boundary: the petting beat is 0 here and 1
// from 250 ms later.
constexpr qint64 NOW = 1'700'000'000'000;

ViewState idle()
{
    ViewState s;
    s.CAT_NAME = QStringLiteral("wumble");
    return s;
}

Surface render(const ViewState& s, qint64 now = NOW)
{
    Surface out;
    out.fillRect(0, 0, Surface::W, Surface::H, BG);
    paintCat(out, s, now);
    return out;
}

// The colour of a whole block of pixels, or "mixed" if they differ.
QString blockHex(const Surface& s, int x, int y, int w, int h)
{
    const QString first = pixelHex(s, x, y);
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (pixelHex(s, i, j) != first)
                return QStringLiteral("mixed at %1,%2").arg(i).arg(j);
    return first;
}

// The colour of the cat pixel (3 by 3 block) whose top-left is (x, y).
QString catPixelHex(const Surface& s, int x, int y) { return blockHex(s, x, y, CS, CS); }

bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) <= 1 && qAbs(a.green() - b.green()) <= 1 && qAbs(a.blue() - b.blue()) <= 1
        && qAbs(a.alpha() - b.alpha()) <= 1;
}

// `top` at alpha a over the opaque background.
QColor over(Color top, double a)
{
    return QColor(int(std::lround(BG.r * (1 - a) + top.r * a)), int(std::lround(BG.g * (1 - a) + top.g * a)),
                  int(std::lround(BG.b * (1 - a) + top.b * a)));
}

bool anyPixel(const Surface& s, const QString& colour)
{
    for (int y = 0; y < Surface::H; ++y)
        for (int x = 0; x < Surface::W; ++x)
            if (pixelHex(s, x, y) == colour)
                return true;
    return false;
}

std::array<int, 32> rows(std::initializer_list<std::pair<int, int>> runs)
{
    // (value, count) runs, top row first.
    std::array<int, 32> a{};
    std::size_t i = 0;
    for (const auto& [v, n] : runs)
        for (int k = 0; k < n; ++k)
            a.at(i++) = v;
    if (i != 32)
        qFatal("rows: %zu values", i);
    return a;
}

QString str(const std::array<int, 32>& a)
{
    QStringList l;
    for (int v : a)
        l << QString::number(v);
    return l.join(QLatin1Char(' '));
}

// One expected pixel: its colour, or with `is` false a colour it must not have.
struct Expect {
    int x = 0, y = 0;
    QString colour;
    bool is = true;
};
Expect no(int x, int y, const QString& colour) { return {x, y, colour, false}; }

using Setup = std::function<void(ViewState&, qint64& now)>;

}  // namespace

Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(QList<Expect>)

class TstCatPainter : public QObject {
    Q_OBJECT
private slots:
    void roundsHalvesUp_data()
    {
        QTest::addColumn<double>("v");
        QTest::addColumn<double>("expected");
        QTest::newRow("2.5") << 2.5 << 3.0;
        QTest::newRow("-2.5") << -2.5 << -2.0;
        QTest::newRow("-12.5") << -12.5 << -12.0;
        QTest::newRow("-0.5") << -0.5 << 0.0;
        QTest::newRow("-1.51") << -1.51 << -2.0;
        QTest::newRow("6.3") << 6.3 << 6.0;
        // floor(v + 0.5) would give 1 here: v + 0.5 rounds up to exactly 1.
        QTest::newRow("just under a half") << 0.49999999999999994 << 0.0;
    }
    void roundsHalvesUp()
    {
        QFETCH(double, v);
        QFETCH(double, expected);
        QCOMPARE(roundHalfUp(v), expected);
    }

    // ---- Row offsets ------------------------------------------------------

    void offsetsInTheAir_data()
    {
        QTest::addColumn<double>("theta");
        QTest::addColumn<double>("stretch");
        QTest::addColumn<QString>("dx");
        QTest::addColumn<QString>("dy");
        const auto zero = str(rows({{0, 32}}));
        QTest::newRow("bend right") << 0.45 << 0.0
                                    << str(rows({{0, 15}, {3, 5}, {6, 3}, {9, 3}, {12, 2}, {15, 2}, {18, 2}})) << zero;
        QTest::newRow("bend left") << -0.45 << 0.0
                                   << str(rows({{0, 15}, {-3, 5}, {-6, 3}, {-9, 3}, {-12, 2}, {-15, 2}, {-18, 2}}))
                                   << zero;
        QTest::newRow("stretched") << 0.0 << 0.9 << zero
                                   << str(rows({{-6, 3}, {-3, 4}, {0, 3}, {3, 3}, {6, 4}, {9, 3}, {12, 3}, {15, 4},
                                                {18, 3}, {21, 2}}));
        QTest::newRow("squashed") << 0.0 << -0.9 << zero
                                  << str(rows({{6, 4}, {3, 3}, {0, 3}, {-3, 4}, {-6, 3}, {-9, 3}, {-12, 4}, {-15, 3},
                                               {-18, 3}, {-21, 2}}));
        // Beyond its bounds a stretch would tear rows apart; the limit keeps
        // each row within one cat pixel of the row above as already limited,
        // so the offsets climb from row 0 by 3 a row.
        std::array<int, 32> climb{};
        for (int y = 0; y < 32; ++y)
            climb[std::size_t(y)] = -48 + 3 * y;
        QTest::newRow("limited beyond the bounds") << 0.0 << 6.0 << zero << str(climb);
    }
    void offsetsInTheAir()
    {
        QFETCH(double, theta);
        QFETCH(double, stretch);
        QFETCH(QString, dx);
        QFETCH(QString, dy);
        ViewState s = idle();
        s.carried = true;
        s.liftY = -26;
        s.theta = theta;
        s.stretch = stretch;
        const RowOffsets o = rowOffsets(s, NOW);
        QVERIFY(o.dx && o.dy);
        QCOMPARE(str(*o.dx), dx);
        QCOMPARE(str(*o.dy), dy);
    }

    void rippleKeepsNeighboursClose()
    {
        ViewState s = idle();
        s.falling = true;
        s.theta = 0.45;
        s.wobAmp = 1;
        s.stretch = -0.9;
        for (double phase = 0; phase < 7; phase += 0.3) {
            s.wobPhase = phase;
            const RowOffsets o = rowOffsets(s, NOW);
            for (int y = 1; y < 32; ++y) {
                QVERIFY(qAbs(o.dxAt(y) - o.dxAt(y - 1)) <= CS);
                QVERIFY(qAbs(o.dyAt(y) - o.dyAt(y - 1)) <= CS);
                QCOMPARE(o.dxAt(y) % CS, 0);
            }
            // Nothing moves sideways above the scruff.
            for (int y = 0; y <= 8; ++y)
                QCOMPARE(o.dxAt(y), 0);
        }
    }

    void offsetsOfALanding_data()
    {
        QTest::addColumn<qint64>("msLeft");
        QTest::addColumn<QString>("dy");
        QTest::newRow("touchdown") << qint64(320)
                                   << str(rows({{21, 2}, {18, 4}, {15, 4}, {12, 5}, {9, 4}, {6, 4}, {3, 4}, {0, 5}}));
        // Half faded: the squash is 0.355.
        QTest::newRow("half way") << qint64(160)
                                  << str(rows({{9, 8}, {6, 9}, {3, 8}, {0, 7}}));
    }
    void offsetsOfALanding()
    {
        QFETCH(qint64, msLeft);
        QFETCH(QString, dy);
        ViewState s = idle();
        s.landSq = 0.71;
        s.landUntil = NOW + msLeft;
        const RowOffsets o = rowOffsets(s, NOW);
        QVERIFY(!o.dx);
        QVERIFY(o.dy);
        QCOMPARE(str(*o.dy), dy);
        // Once the squash has run out, no row moves.
        const RowOffsets after = rowOffsets(s, s.landUntil);
        QVERIFY(!after.dx && !after.dy);
    }

    void noOffsetsOnTheGround()
    {
        ViewState s = idle();
        s.theta = 0.3;  // left over values do not bend a grounded cat
        s.stretch = 0.5;
        const RowOffsets o = rowOffsets(s, NOW);
        QVERIFY(!o.dx && !o.dy);
    }

    // ---- Body -------------------------------------------------------------

    void groundedBodyIsTheSprite_data()
    {
        QTest::addColumn<int>("design");
        QTest::addColumn<int>("frame");
        QTest::addColumn<int>("palette");
        QTest::newRow("classic A ginger") << 0 << 0 << 0;
        QTest::newRow("classic B snow") << 0 << 1 << 3;
        QTest::newRow("loaf A gray") << 1 << 0 << 1;
        QTest::newRow("loaf B black") << 1 << 1 << 2;
        QTest::newRow("longhair A snow") << 2 << 0 << 3;
        QTest::newRow("longhair B ginger") << 2 << 1 << 0;
    }
    void groundedBodyIsTheSprite()
    {
        QFETCH(int, design);
        QFETCH(int, frame);
        QFETCH(int, palette);
        ViewState s = idle();
        s.design = design;
        s.frame = frame;
        s.cat = palette;
        const Surface out = render(s);
        const Sprite& sp = catSprite(design, frame);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const char c = sp.at(x, y);
                const QString got = catPixelHex(out, 120 + x * CS, 118 + y * CS);
                if (c != '.')
                    QVERIFY2(got == hex(*symbolColor(c, palette)), qPrintable(QStringLiteral("%1 at %2,%3: %4").arg(c).arg(x).arg(y).arg(got)));
                else if (y < 28)  // the shadows lie under rows 28 and 29
                    QVERIFY2(got == BG_HEX, qPrintable(QStringLiteral("at %1,%2: %3").arg(x).arg(y).arg(got)));
            }
    }

    void shadows()
    {
        const Color shadow = C("#3a2d26");
        ViewState s = idle();
        Surface ground = render(s);
        // Upper ground shadow (x 134 to 181, y 202 and 203), between the paws.
        QVERIFY(near(ground.pixelColor(146, 202), over(shadow, 0.2)));
        QVERIFY(near(ground.pixelColor(146, 203), over(shadow, 0.2)));
        // Lower ground shadow (x 128 to 187, y 204 to 209).
        QVERIFY(near(ground.pixelColor(128, 205), over(shadow, 0.2)));
        QVERIFY(near(ground.pixelColor(187, 209), over(shadow, 0.2)));
        QCOMPARE(pixelHex(ground, 127, 205), BG_HEX);
        QCOMPARE(pixelHex(ground, 188, 209), BG_HEX);
        QCOMPARE(pixelHex(ground, 183, 202), BG_HEX);  // the upper one is the narrower
        QCOMPARE(pixelHex(ground, 128, 210), BG_HEX);

        s.carried = true;
        s.liftY = -26;
        const Surface air = render(s);
        // One faint shadow at x 140 to 175, y 204 to 207, never lifted.
        QVERIFY(near(air.pixelColor(140, 204), over(shadow, 0.12)));
        QVERIFY(near(air.pixelColor(175, 207), over(shadow, 0.12)));
        QCOMPARE(pixelHex(air, 139, 204), BG_HEX);
        QCOMPARE(pixelHex(air, 176, 204), BG_HEX);
        QCOMPARE(pixelHex(air, 140, 208), BG_HEX);
        QCOMPARE(pixelHex(air, 146, 202), BG_HEX);
    }

    // Pixel checks of the body in every pose and deformation.
    void poseAndDeformation_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QList<Expect>>("expect");

        // The ear tip is classic's sprite cell (5, 2), at (135, 124) on the ground.
        QTest::newRow("idle A") << Setup([](ViewState&, qint64&) {})
                                << QList<Expect>{{135, 124, K}, {135, 121, BG_HEX}, {138, 148, EYE}, {138, 151, EYE_SHADE},
                                                 {150, 154, PINK}, {195, 160, BG_HEX}};
        // Pose B raises the tail: cell (25, 14) is painted only in it.
        QTest::newRow("idle B") << Setup([](ViewState& s, qint64&) { s.frame = 1; })
                                << QList<Expect>{{135, 124, K}, {195, 160, K}};
        // Falling at liftY -12.5: the top is at 118 - 12 = 106, the ear tip at 112.
        QTest::newRow("lift -12.5") << Setup([](ViewState& s, qint64&) {
            s.falling = true;
            s.liftY = -12.5;
        }) << QList<Expect>{{135, 112, K}, {135, 111, BG_HEX}};
        // Carried (top at 92) with a full bend: rows 28 and 29 move 15 pixels.
        QTest::newRow("bent right") << Setup([](ViewState& s, qint64&) {
            s.carried = true;
            s.liftY = -26;
            s.theta = 0.45;
        }) << QList<Expect>{{135, 98, K}, {150, 179, K}, {135, 179, BG_HEX}};
        QTest::newRow("bent left") << Setup([](ViewState& s, qint64&) {
            s.carried = true;
            s.liftY = -26;
            s.theta = -0.45;
        }) << QList<Expect>{{135, 98, K}, {120, 179, K}, {135, 179, BG_HEX}};
        // Stretched: row 2 moves up 6 and grows to 6 pixels to meet row 3;
        // the last row 29 moves down 18 and grows to meet the 21 of row 30.
        QTest::newRow("stretched rows grow") << Setup([](ViewState& s, qint64&) {
            s.carried = true;
            s.liftY = -26;
            s.stretch = 0.9;
        }) << QList<Expect>{{135, 91, BG_HEX}, {135, 92, K}, {135, 97, K}, {135, 202, K}, {135, 203, BG_HEX}};
        // Squashed in the air: row 29 moves up 18 and stays 3 pixels tall.
        QTest::newRow("squashed rows do not grow") << Setup([](ViewState& s, qint64&) {
            s.carried = true;
            s.liftY = -26;
            s.stretch = -0.9;
        }) << QList<Expect>{{135, 161, K}, {135, 163, K}, {135, 164, BG_HEX}};
        // Landing at touchdown: the ear row sinks 18, the feet stay.
        QTest::newRow("landing") << Setup([](ViewState& s, qint64& now) {
            s.landSq = 0.71;
            s.landUntil = now + 320;
        }) << QList<Expect>{{135, 141, BG_HEX}, {135, 142, K}, {138, 160, EYE}, {135, 205, K}};
        QTest::newRow("landing over") << Setup([](ViewState& s, qint64& now) {
            s.landSq = 0.71;
            s.landUntil = now;
        }) << QList<Expect>{{135, 124, K}, {135, 121, BG_HEX}};
        // Petting, beat 0, leaning right: the head moves one cat pixel right,
        // the left paws knead (raised), the right paws stay.
        QTest::newRow("petting beat 0") << Setup([](ViewState& s, qint64& now) {
            s.petUntil = now + 500;
            s.petLean = 1;
        }) << QList<Expect>{{138, 124, K}, {138, 121, BG_HEX}, {153, 157, PINK}, {135, 202, K}, no(135, 205, K),
                            {171, 205, K}, {195, 160, K}};
        // Beat 1: the head also bobs up one cat pixel and its last row stays
        // painted in its own place; the right paws knead.
        QTest::newRow("petting beat 1") << Setup([](ViewState& s, qint64& now) {
            now += 250;
            s.petUntil = now + 500;
            s.petLean = 1;
        }) << QList<Expect>{{138, 121, K}, {153, 154, PINK}, {153, 157, PINK}, {135, 205, K}, {171, 202, K},
                            no(171, 205, K)};
        QTest::newRow("petting beat 1 leaning left") << Setup([](ViewState& s, qint64& now) {
            now += 250;
            s.petUntil = now + 500;
            s.petLean = -1;
        }) << QList<Expect>{{132, 121, K}, {147, 154, PINK}, {147, 157, PINK}};
        // Petting ends at petUntil: frame `frame`, no pose.
        QTest::newRow("petting over") << Setup([](ViewState& s, qint64& now) {
            s.petUntil = now;
            s.petLean = 1;
        }) << QList<Expect>{{135, 124, K}, {195, 160, BG_HEX}, {138, 148, EYE}};
        // In the air a petting time still ahead shows no pose.
        QTest::newRow("no pose in the air") << Setup([](ViewState& s, qint64& now) {
            s.carried = true;
            s.liftY = -26;
            s.petUntil = now + 500;
            s.petLean = 1;
        }) << QList<Expect>{{135, 98, K}, {138, 122, EYE}};
        // Both at once, beat 1 at full squash: the body is squashed and posed
        // (the ear tip 18 lower, raised and leaning), while the neck seam, the
        // happy eyes and the blush sit where an unsquashed head has them.
        QTest::newRow("landing and petting") << Setup([](ViewState& s, qint64& now) {
            now += 250;
            s.landSq = 0.71;
            s.landUntil = now + 320;
            s.petUntil = now + 500;
            s.petLean = 1;
        }) << QList<Expect>{{138, 139, K}, no(138, 121, K), {153, 157, PINK}, {141, 145, K}, {147, 148, K},
                            {141, 154, BLUSH}};
    }
    void poseAndDeformation()
    {
        QFETCH(Setup, setup);
        QFETCH(QList<Expect>, expect);
        ViewState s = idle();
        qint64 now = NOW;
        setup(s, now);
        const Surface out = render(s, now);
        for (const Expect& e : expect) {
            const QString got = pixelHex(out, e.x, e.y);
            QVERIFY2((got == e.colour) == e.is,
                     qPrintable(QStringLiteral("(%1, %2) is %3, %4 %5").arg(e.x).arg(e.y).arg(got, e.is ? "want" : "not", e.colour)));
        }
    }

    void blinkShutsTheEyes_data()
    {
        QTest::addColumn<int>("design");
        QTest::addColumn<int>("palette");
        QTest::addColumn<int>("leftX");  // left edge of the left eye, surface pixels
        QTest::newRow("classic") << 0 << 0 << 138;
        QTest::newRow("loaf snow") << 1 << 3 << 144;
        QTest::newRow("longhair black") << 2 << 2 << 138;
    }
    void blinkShutsTheEyes()
    {
        QFETCH(int, design);
        QFETCH(int, palette);
        QFETCH(int, leftX);
        ViewState s = idle();
        s.design = design;
        s.cat = palette;
        s.blink = 1;
        s.mouseIn = true;  // no pupils even with the pointer inside
        s.pupil = {1, 1};
        const Surface out = render(s);
        QCOMPARE(blockHex(out, leftX, 148, 6, 6), K);
        QCOMPARE(blockHex(out, leftX + 30, 148, 6, 6), K);
        QVERIFY(!anyPixel(out, PUPIL));
    }

    // ---- Pupils -----------------------------------------------------------

    void pupils_data()
    {
        QTest::addColumn<int>("design");
        QTest::addColumn<int>("gx");
        QTest::addColumn<int>("gy");
        QTest::addColumn<QPoint>("left");   // top-left of the left pupil
        QTest::addColumn<QPoint>("right");
        // Left and ahead share the eye's left column, up takes its top row,
        // ahead and down its bottom row.
        QTest::newRow("classic up left") << 0 << -1 << -1 << QPoint(138, 148) << QPoint(168, 148);
        QTest::newRow("classic up") << 0 << 0 << -1 << QPoint(138, 148) << QPoint(168, 148);
        QTest::newRow("classic up right") << 0 << 1 << -1 << QPoint(141, 148) << QPoint(171, 148);
        QTest::newRow("classic left") << 0 << -1 << 0 << QPoint(138, 151) << QPoint(168, 151);
        QTest::newRow("classic ahead") << 0 << 0 << 0 << QPoint(138, 151) << QPoint(168, 151);
        QTest::newRow("classic right") << 0 << 1 << 0 << QPoint(141, 151) << QPoint(171, 151);
        QTest::newRow("classic down left") << 0 << -1 << 1 << QPoint(138, 151) << QPoint(168, 151);
        QTest::newRow("classic down") << 0 << 0 << 1 << QPoint(138, 151) << QPoint(168, 151);
        QTest::newRow("classic down right") << 0 << 1 << 1 << QPoint(141, 151) << QPoint(171, 151);
        QTest::newRow("loaf ahead") << 1 << 0 << 0 << QPoint(144, 151) << QPoint(174, 151);
        QTest::newRow("loaf up right") << 1 << 1 << -1 << QPoint(147, 148) << QPoint(177, 148);
        QTest::newRow("longhair down right") << 2 << 1 << 1 << QPoint(141, 151) << QPoint(171, 151);
    }
    void pupils()
    {
        QFETCH(int, design);
        QFETCH(int, gx);
        QFETCH(int, gy);
        QFETCH(QPoint, left);
        QFETCH(QPoint, right);
        ViewState s = idle();
        s.design = design;
        s.mouseIn = true;
        s.pupil = {gx, gy};
        const Surface out = render(s);
        QCOMPARE(catPixelHex(out, left.x(), left.y()), PUPIL);
        QCOMPARE(catPixelHex(out, right.x(), right.y()), PUPIL);
        // Exactly one cat pixel of each eye is a pupil; the rest keep their colours.
        for (const QPoint& eye : {QPoint(design == 1 ? 144 : 138, 148), QPoint(design == 1 ? 174 : 168, 148)}) {
            int pupils = 0;
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) {
                    const QString c = catPixelHex(out, eye.x() + i * CS, eye.y() + j * CS);
                    if (c == PUPIL)
                        ++pupils;
                    else
                        QCOMPARE(c, j == 0 ? EYE : EYE_SHADE);
                }
            QCOMPARE(pupils, 1);
        }
    }

    void pupilsFollowTheirRow_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QPoint>("left");
        // Carried (top at 92) and stretched: rows 10 and 11 move down 3.
        QTest::newRow("carried, stretched, ahead") << Setup([](ViewState& s, qint64&) {
            s.carried = true;
            s.liftY = -26;
            s.stretch = 0.9;
        }) << QPoint(138, 128);
        QTest::newRow("carried, stretched, up") << Setup([](ViewState& s, qint64&) {
            s.carried = true;
            s.liftY = -26;
            s.stretch = 0.9;
            s.pupil = {0, -1};
        }) << QPoint(138, 125);
        // Landing at touchdown: row 11 sinks 12.
        QTest::newRow("landing") << Setup([](ViewState& s, qint64& now) {
            s.landSq = 0.71;
            s.landUntil = now + 320;
        }) << QPoint(138, 163);
    }
    void pupilsFollowTheirRow()
    {
        QFETCH(Setup, setup);
        QFETCH(QPoint, left);
        ViewState s = idle();
        s.mouseIn = true;
        qint64 now = NOW;
        setup(s, now);
        const Surface out = render(s, now);
        QCOMPARE(catPixelHex(out, left.x(), left.y()), PUPIL);
        QCOMPARE(catPixelHex(out, left.x() + 30, left.y()), PUPIL);
    }

    void noPupils_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::newRow("pointer outside") << Setup([](ViewState& s, qint64&) { s.mouseIn = false; });
        QTest::newRow("blink") << Setup([](ViewState& s, qint64&) { s.blink = 1; });
        QTest::newRow("petting") << Setup([](ViewState& s, qint64& now) { s.petUntil = now + 100; });
    }
    void noPupils()
    {
        QFETCH(Setup, setup);
        ViewState s = idle();
        s.mouseIn = true;
        qint64 now = NOW;
        setup(s, now);
        QVERIFY(!anyPixel(render(s, now), PUPIL));
    }

    // ---- Happy eyes and blush ---------------------------------------------

    void happyEyesAndBlush_data()
    {
        QTest::addColumn<int>("lean");
        QTest::addColumn<int>("beat");
        QTest::addColumn<int>("palette");
        QTest::addColumn<QList<QPoint>>("arc");  // the left eye's four cat pixels
        QTest::addColumn<QPoint>("blush");       // the left blush bar, 6 by 3
        QTest::newRow("lean right, level") << 1 << 0 << 0
                                           << QList<QPoint>{{141, 148}, {144, 148}, {138, 151}, {147, 151}} << QPoint(141, 157);
        QTest::newRow("lean right, raised") << 1 << 1 << 1
                                            << QList<QPoint>{{141, 145}, {144, 145}, {138, 148}, {147, 148}} << QPoint(141, 154);
        QTest::newRow("lean left, level") << -1 << 0 << 3
                                          << QList<QPoint>{{135, 148}, {138, 148}, {132, 151}, {141, 151}} << QPoint(135, 157);
        QTest::newRow("lean left, raised") << -1 << 1 << 2
                                           << QList<QPoint>{{135, 145}, {138, 145}, {132, 148}, {141, 148}} << QPoint(135, 154);
    }
    void happyEyesAndBlush()
    {
        QFETCH(int, lean);
        QFETCH(int, beat);
        QFETCH(int, palette);
        QFETCH(QList<QPoint>, arc);
        QFETCH(QPoint, blush);
        ViewState s = idle();
        s.cat = palette;
        s.petLean = lean;
        s.mouseIn = true;
        const qint64 now = NOW + 250 * beat;
        s.petUntil = now + 900;
        const Surface out = render(s, now);
        // The right eye is the left one 30 pixels (ten cat pixels) further right.
        for (const int shift : {0, 30}) {
            for (const QPoint& p : arc)
                QCOMPARE(catPixelHex(out, p.x() + shift, p.y()), K);
            QCOMPARE(blockHex(out, blush.x() + shift, blush.y(), 6, 3), BLUSH);
            QVERIFY(pixelHex(out, blush.x() + shift - 1, blush.y()) != BLUSH);
            QVERIFY(pixelHex(out, blush.x() + shift + 6, blush.y()) != BLUSH);
            QVERIFY(pixelHex(out, blush.x() + shift, blush.y() + 3) != BLUSH);
            // Under the arc the shut eye has gone into the fur.
            const QString fur = hex(*symbolColor('O', palette));
            QCOMPARE(catPixelHex(out, arc[0].x() + shift, arc[2].y()), fur);
            QCOMPARE(catPixelHex(out, arc[1].x() + shift, arc[2].y()), fur);
        }
        QVERIFY(!anyPixel(out, EYE));
        QVERIFY(!anyPixel(out, EYE_SHADE));
    }

    // ---- Eye boxes ----------------------------------------------------------

    void eyeBoxesOfTheCatalogue()
    {
        ViewState s;
        for (int d = 0; d < 3; ++d)
            for (int f = 0; f < 3; ++f) {
                const int l = d == 1 ? 8 : 6;
                const std::vector<EyeBox> want = {{l, l + 1, 10, 11}, {l + 10, l + 11, 10, 11}};
                const std::vector<EyeBox>& got = eyeBoxes(s, catSprite(d, f));
                QVERIFY(got == want);
                // Kept under the sprite: the same list again, not a new one.
                QCOMPARE(&eyeBoxes(s, catSprite(d, f)), &got);
            }
        QCOMPARE(s.eyeCache.size(), std::size_t(9));
    }

    void eyeBoxesOfOddSprites()
    {
        // An eye that straddles the middle counts once in each half; a half
        // without eye symbols gives no box.
        Sprite straddle{};
        Sprite oneEye{};
        const std::string_view empty = "................................";
        for (auto& r : straddle.rows)
            r = empty;
        for (auto& r : oneEye.rows)
            r = empty;
        straddle.rows[4] = "..............EEE...............";
        straddle.rows[5] = "...............ee...............";
        oneEye.rows[3] = "......................E.........";
        oneEye.rows[6] = "....................e...........";
        ViewState s;
        QVERIFY((eyeBoxes(s, straddle) == std::vector<EyeBox>{{14, 15, 4, 5}, {16, 16, 4, 5}}));
        QVERIFY((eyeBoxes(s, oneEye) == std::vector<EyeBox>{{20, 22, 3, 6}}));
    }

    void eyeBoxesComputedOncePerSprite()
    {
        ViewState s = idle();
        s.mouseIn = true;
        for (int i = 0; i < 20; ++i) {
            s.frame = i % 2;
            render(s, NOW);
        }
        QCOMPARE(s.eyeCache.size(), std::size_t(2));
        QVERIFY(s.eyeCache.count(&catSprite(0, 0)) && s.eyeCache.count(&catSprite(0, 1)));
    }

    // ---- Hearts -----------------------------------------------------------

    void heartAlpha_data()
    {
        QTest::addColumn<int>("life");
        QTest::addColumn<double>("alpha");
        QTest::newRow("life 1") << 1 << 0.05;
        QTest::newRow("life 10") << 10 << 0.5;
        QTest::newRow("life 19") << 19 << 0.95;
        QTest::newRow("life 20") << 20 << 1.0;
        QTest::newRow("life 44") << 44 << 1.0;
    }
    void heartAlpha()
    {
        QFETCH(int, life);
        QFETCH(double, alpha);
        ViewState s = idle();
        s.hearts = {Heart{60, 50, -1.5, life}};
        Surface out;
        out.fillRect(0, 0, Surface::W, Surface::H, BG);
        paintCat(out, s, NOW);
        QCOMPARE(out.globalAlpha(), 1.0);
        const QColor want = over(C("#e0567a"), alpha);
        // X.X / XXX / .X. of 2 by 2 squares from (57, 47).
        const bool shape[3][3] = {{true, false, true}, {true, true, true}, {false, true, false}};
        for (int b = 0; b < 3; ++b)
            for (int a = 0; a < 3; ++a)
                for (int j = 0; j < 2; ++j)
                    for (int i = 0; i < 2; ++i) {
                        const QColor got = out.pixelColor(57 + 2 * a + i, 47 + 2 * b + j);
                        if (shape[b][a])
                            QVERIFY2(near(got, want), qPrintable(hex(got) + " want " + hex(want)));
                        else
                            QCOMPARE(hex(got), BG_HEX);
                    }
        QCOMPARE(pixelHex(out, 56, 47), BG_HEX);
        QCOMPARE(pixelHex(out, 57, 46), BG_HEX);
        // The nameplate, painted after the hearts, is opaque again.
        QCOMPARE(pixelHex(out, 4, 222), K);
    }

    void heartsAtFractionalPositions()
    {
        ViewState s = idle();
        // Centre (60.5, 50.25): the first square covers x 57.5 to 59.5, y 47.25 to 49.25.
        s.hearts = {Heart{60.5, 50.25, -1, 30}};
        const Surface out = render(s);
        const Color heart = C("#e0567a");
        QCOMPARE(pixelHex(out, 58, 48), hex(heart));
        QVERIFY(near(out.pixelColor(57, 48), over(heart, 0.5)));
        QVERIFY(near(out.pixelColor(58, 47), over(heart, 0.75)));
    }

    // A heart floats in front of the cat: over the body it shows whole.
    void heartOverTheBody()
    {
        ViewState s = idle();
        // Centre (168, 170): the middle of the sitting body.
        const QRect heart(165, 167, 6, 6);
        const Surface bare = render(s);
        for (int y = heart.top(); y <= heart.bottom(); ++y)
            for (int x = heart.left(); x <= heart.right(); ++x)
                QVERIFY2(pixelHex(bare, x, y) != BG_HEX, "the body covers the heart's box");
        s.hearts = {Heart{168, 170, -1.5, 44}};
        const Surface out = render(s);
        QCOMPARE(blockHex(out, 165, 167, 2, 2), QStringLiteral("#e0567a"));
        QCOMPARE(blockHex(out, 169, 167, 2, 2), QStringLiteral("#e0567a"));
        QCOMPARE(blockHex(out, 165, 169, 6, 2), QStringLiteral("#e0567a"));
        QCOMPARE(blockHex(out, 167, 171, 2, 2), QStringLiteral("#e0567a"));
    }

    // ---- Nameplate ----------------------------------------------------------

    void nameplate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lastFull");  // last column wholly inside the box
        QTest::addColumn<bool>("visibleEdge");  // the next column is partly covered
        // Bold 10 px DejaVu Sans Mono advances 6.015 pixels a character: six
        // characters make 36.09, the box 46.09 wide from x 4, so column 50 is
        // 9 % covered.
        QTest::newRow("wumble") << QStringLiteral("wumble") << 49 << true;
        QTest::newRow("sixteen characters") << QStringLiteral("Sir Whiskers III") << 109 << true;
        QTest::newRow("one character") << QStringLiteral("W") << 19 << false;
    }
    void nameplate()
    {
        QFETCH(QString, name);
        QFETCH(int, lastFull);
        QFETCH(bool, visibleEdge);
        ViewState s = idle();
        s.CAT_NAME = name;
        const Surface out = render(s);
        QCOMPARE(pixelHex(out, 4, 222), K);
        QCOMPARE(pixelHex(out, 4, 235), K);
        QCOMPARE(pixelHex(out, lastFull, 235), K);
        QCOMPARE(pixelHex(out, 3, 228), BG_HEX);
        QCOMPARE(pixelHex(out, 4, 221), BG_HEX);
        QCOMPARE(pixelHex(out, 4, 236), BG_HEX);
        QCOMPARE(pixelHex(out, lastFull + 2, 235), BG_HEX);
        QVERIFY(pixelHex(out, lastFull + 1, 235) != K);
        if (visibleEdge)
            QVERIFY(pixelHex(out, lastFull + 1, 235) != BG_HEX);
        // The text: light pixels from x 9, none on or below the line under the
        // baseline, and nothing outside the box.
        int light = 0;
        for (int y = 222; y < 236; ++y)
            for (int x = 4; x <= lastFull; ++x)
                if (out.pixelColor(x, y).lightness() > 200) {
                    ++light;
                    QVERIFY2(x >= 9 && y < 233, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                }
        QVERIFY(light > 5 * name.size());
    }

    void firstRedrawShowsTheIdleCat()
    {
        FakeTime time;
        ScriptedRandom rng;
        MemoryStore store;
        FakeBridge bridge;  // never answers: no test reaches the network
        PetCore core{time, rng, time, store, &bridge};
        core.start();
        const Surface& out = core.surface();
        // Frame 0, eyes open and no pupils, over whatever scene is below.
        QCOMPARE(pixelHex(out, 150, 154), PINK);
        QCOMPARE(pixelHex(out, 138, 148), EYE);
        QCOMPARE(pixelHex(out, 138, 151), EYE_SHADE);
        QCOMPARE(pixelHex(out, 147, 169), QStringLiteral("#fff3dd"));
        Surface scene;
        BACKGROUNDS[0](scene, 0, 0);
        QCOMPARE(pixelHex(out, 195, 160), pixelHex(scene, 195, 160));  // no raised tail: the scene shows
        QVERIFY(!anyPixel(out, PUPIL));
        // The nameplate with the default name has light text on it.
        int light = 0;
        for (int x = 9; x < 46; ++x)
            for (int y = 222; y < 233; ++y)
                light += out.pixelColor(x, y).lightness() > 200;
        QVERIFY(light > 30);
    }

    // ---- Reference pictures -------------------------------------------------

    void referencePictures_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("inRoom");  // over the room scene, else over plain teal
        QTest::newRow("idle-a") << Setup([](ViewState& s, qint64&) {
            s.mouseIn = true;
            s.pupil = {1, -1};
        }) << false;
        QTest::newRow("idle-b") << Setup([](ViewState& s, qint64&) {
            s.design = 1;
            s.cat = 1;
            s.frame = 1;
        }) << false;
        QTest::newRow("blink") << Setup([](ViewState& s, qint64&) {
            s.design = 2;
            s.cat = 2;
            s.blink = 1;
            s.mouseIn = true;
        }) << false;
        QTest::newRow("pet-beat-0") << Setup([](ViewState& s, qint64& now) {
            s.cat = 3;
            s.petUntil = now + 900;
            s.petLean = 1;
            s.hearts = {Heart{180, 120, -1.5, 34}, Heart{171.3, 96.6, -1.2, 12}};
        }) << false;
        QTest::newRow("pet-beat-1") << Setup([](ViewState& s, qint64& now) {
            now += 250;
            s.petUntil = now + 900;
            s.petLean = -1;
            s.hearts = {Heart{140.5, 110.25, -1.9, 25}};
        }) << false;
        QTest::newRow("carried") << Setup([](ViewState& s, qint64&) {
            s.carried = true;
            s.liftY = -26;
            s.theta = 0.3;
            s.wobAmp = 0.8;
            s.wobPhase = 1.2;
            s.stretch = 0.5;
            s.mouseIn = true;
            s.pupil = {-1, 1};
        }) << false;
        QTest::newRow("landing") << Setup([](ViewState& s, qint64& now) {
            s.design = 2;
            s.landSq = 0.71;
            s.landUntil = now + 320;
        }) << false;
        // The ground shadows over the rug, the sprite over the wall.
        QTest::newRow("in-room") << Setup([](ViewState&, qint64&) {}) << true;
    }

    void referencePictures()
    {
        QFETCH(Setup, setup);
        QFETCH(bool, inRoom);
        ViewState s = idle();
        qint64 now = NOW;
        setup(s, now);
        Surface out;
        if (inRoom) {
            BACKGROUNDS[0](out, 0, 0);
            paintCat(out, s, now);
        } else {
            out = render(s, now);
        }
        const QImage got = out.image().convertToFormat(QImage::Format_ARGB32);

        const QString name = QString::fromLatin1(QTest::currentDataTag());
        const QString path = qEnvironmentVariable("WUMBLE_SOURCE_DIR") + QStringLiteral("/tests/view/cat/ref/") + name + ".png";
        if (qEnvironmentVariableIsSet("WUMBLE_UPDATE_REFS")) {
            QVERIFY(got.save(path));
            QSKIP("reference picture written");
        }
        const QImage want = QImage(path).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!want.isNull(), qPrintable("missing " + path));
        QCOMPARE(want.size(), got.size());
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x)
                if (got.pixel(x, y) != want.pixel(x, y)) {
                    const QString actual = QDir::tempPath() + "/wumble-cat-" + name + ".png";
                    got.save(actual);
                    QFAIL(qPrintable(QStringLiteral("differs at %1,%2: %3, want %4 (picture in %5)")
                                         .arg(x).arg(y).arg(hex(got.pixelColor(x, y)), hex(want.pixelColor(x, y)), actual)));
                }
    }
};

QTEST_MAIN(TstCatPainter)
#include "tst_catpainter.moc"
