// SPDX-License-Identifier: MIT
// The three scene painters: what shows where, for a given tick and weather.
#include "support/PixelCheck.h"
#include "view/stage/Stage.h"

#include <QtTest>

using namespace wumble;
using namespace wumble::test;

namespace {

// Renders the room, night and meadow scenes for a chosen tick and weather and checks the colours
// of chosen cells, a cell being two by two surface pixels. The values here index BACKGROUNDS, so
// their order has to match that table. For the cell tests the _data slots list rectangles with one
// expected colour, and checkScene paints the scene and compares them pixel by pixel. Rain is
// translucent, so it is checked against a second, dry rendering of the same tick. Two further
// tests cover full opacity and where rain may change the picture.
enum Scene { Room = 0, Night = 1, Meadow = 2 };

// Paints onto a fresh surface, so nothing carries over between calls. Weather is 0 sunny or clear,
// 1 cloudy, 2 rainy, 3 sunshower. The painters take the tick before the weather, the other way
// round from this function.
Surface render(int bg, int weather, qint64 t)
{
    Surface s;
    BACKGROUNDS[bg](s, t, weather);
    return s;
}

// Every surface pixel of the cells in `cells` has colour `expected`.
void checkCells(const Surface& s, const QRect& cells, const QString& expected)
{
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the <=
    // in both loops. Cell (98, 26) covers pixels 196 and 197 across, 52 and 53 down.
    for (int cy = cells.top(); cy <= cells.bottom(); ++cy)
        for (int cx = cells.left(); cx <= cells.right(); ++cx)
            for (int py = 2 * cy; py < 2 * cy + 2; ++py)
                for (int px = 2 * cx; px < 2 * cx + 2; ++px) {
                    // The comparison is exact, so rows must name cells that no translucent drop
                    // touches. QFAIL leaves just this function after the first wrong pixel, so a
                    // caller must not count on stopping with it.
                    const QString got = pixelHex(s, px, py);
                    if (got != expected)
                        QFAIL(qPrintable(QStringLiteral("cell (%1, %2): %3, expected %4")
                                             .arg(cx)
                                             .arg(cy)
                                             .arg(got, expected)));
                }
}

// The colour source-over gives for `over` laid on the opaque `under`.
QColor composite(const QColor& under, Color over)
{
    // Each channel is o * a + u * (1 - a), with a running from 0 to 1. A drop's red of 120 at .6
    // over a grey sky's 174 gives 72 + 69.6 = 141.6, rounded to 142.
    const auto mix = [&](int u, int o) { return qRound(o * over.a + u * (1 - over.a)); };
    return QColor(mix(under.red(), over.r), mix(under.green(), over.g), mix(under.blue(), over.b));
}

// Allows one step per colour channel, since the painter's blending may round differently from
// composite(). Alpha has to match exactly.
bool near(const QColor& a, const QColor& b)
{
    return a.alpha() == b.alpha() && qAbs(a.red() - b.red()) <= 1 && qAbs(a.green() - b.green()) <= 1 &&
           qAbs(a.blue() - b.blue()) <= 1;
}

// Shared by the three cell tests. The names are what checkScene fetches, and the order is the one
// in which cellRow streams its values.
void addCellColumns()
{
    QTest::addColumn<int>("weather");
    QTest::addColumn<qint64>("t");
    QTest::addColumn<QRect>("cells");
    QTest::addColumn<QString>("colour");
}

// The colour is converted to QString because a row's value must have its column's exact type; a
// plain char pointer would not fit.
void cellRow(const char* name, int weather, qint64 t, QRect cells, const char* colour)
{
    QTest::newRow(name) << weather << t << cells << QString::fromLatin1(colour);
}

// A rectangle of one cell, for details such as stars, or for sampling a single spot of a large
// area.
QRect cell(int x, int y) { return QRect(x, y, 1, 1); }

}  // namespace

// The _data slots only describe cells; the painting happens in the slot that runs for each row.
// Every rendering starts from a new surface, so rows can be run alone or in any order.
class TstScenes : public QObject {
    Q_OBJECT
private slots:
    // For every scene, weather and a range of ticks, the first fills cover the
    // whole surface opaquely: whatever the surface held before never shows.
    void firstFillsCoverEverything()
    {
        // 130 + 40 = 170 ticks, for 3 scenes and 4 weathers, make 2040 cases, each painted twice.
        std::vector<qint64> ticks;
        for (qint64 t = 0; t < 130; ++t)  // past every cycle (12 to 80 ticks)
            ticks.push_back(t);
        // Values this large do not fit in 32 bits, so they exercise the tick arithmetic at its
        // full width.
        for (qint64 t = 1'000'000'000'000; t < 1'000'000'000'040; ++t)  // a view that has run for ages
            ticks.push_back(t);
        for (int bg = 0; bg < 3; ++bg)
            for (int weather = 0; weather < 4; ++weather)
                for (qint64 t : ticks) {
                    // The same picture is painted over nothing and over solid magenta. A cell left
                    // unpainted, or painted with a translucent first fill, would make the two
                    // images differ.
                    Surface blank;  // transparent
                    Surface marked;
                    marked.fillRect(0, 0, Surface::W, Surface::H, C("#ff00ff"));
                    BACKGROUNDS[bg](blank, t, weather);
                    BACKGROUNDS[bg](marked, t, weather);
                    const QString where = QStringLiteral("bg %1, weather %2, t %3").arg(bg).arg(weather).arg(t);
                    QVERIFY2(blank.image() == marked.image(), qPrintable(where));
                    // Equal images are not enough: a painter that cleared the surface to
                    // transparent would pass that comparison. So the alpha of each pixel is
                    // checked too.
                    for (int y = 0; y < Surface::H; ++y) {
                        // Reading rows as QRgb relies on the surface's image storing 32-bit pixels
                        // with alpha in the top byte.
                        const auto* row = reinterpret_cast<const QRgb*>(blank.image().constScanLine(y));
                        for (int x = 0; x < Surface::W; ++x)
                            if (qAlpha(row[x]) != 255)
                                QFAIL(qPrintable(where + QStringLiteral(": pixel (%1, %2) not opaque").arg(x).arg(y)));
                    }
                }
    }

    void roomCells_data()
    {
        addCellColumns();
        // The cloud starts at x 98, moves one cell per tick and wraps after 24. Its left edge is
        // 98 + t mod 24: 121 at t = 23 and 98 again at t = 24.
        cellRow("t0 cloud body", 0, 0, QRect(98, 26, 16, 4), "#ffffff");
        cellRow("t0 cloud top", 0, 0, QRect(102, 23, 8, 3), "#ffffff");
        // Checking the sky on both sides pins the cloud's edges; the body alone would also match a
        // cloud that is too wide.
        cellRow("t0 sky left of the cloud", 0, 0, QRect(97, 23, 1, 7), "#8ecae6");
        cellRow("t0 sky right of the cloud", 0, 0, QRect(114, 26, 1, 4), "#8ecae6");
        cellRow("t0 sky beside the cloud top", 0, 0, QRect(101, 23, 1, 3), "#8ecae6");
        cellRow("t0 sky above the cloud top", 0, 0, QRect(102, 22, 8, 1), "#8ecae6");
        cellRow("t23 cloud body", 0, 23, QRect(121, 26, 16, 4), "#ffffff");
        cellRow("t23 sky left of the cloud", 0, 23, QRect(120, 26, 1, 4), "#8ecae6");
        cellRow("t24 cloud back at 98", 0, 24, QRect(98, 26, 16, 4), "#ffffff");
        cellRow("t24 sky right of the cloud", 0, 24, QRect(114, 26, 1, 4), "#8ecae6");

        // The crown (rows 36 to 43) sways 0, 1, 0, -1, 0 over t = 0 to 4.
        const int crownLeft[] = {100, 101, 100, 99, 100};
        for (int t = 0; t <= 4; ++t) {
            const int x = crownLeft[t];
            const QByteArray n = "t" + QByteArray::number(t);
            // The crown is ten cells wide, so its right column is x + 9 and the sky begins at x +
            // 10. At t = 1 that means columns 101 to 110.
            cellRow(n + " crown left column", 0, t, QRect(x, 36, 1, 8), "#6f9c4a");
            cellRow(n + " crown right column", 0, t, QRect(x + 9, 36, 1, 8), "#6f9c4a");
            cellRow(n + " sky left of the crown", 0, t, QRect(x - 1, 36, 1, 6), "#8ecae6");
            cellRow(n + " sky right of the crown", 0, t, QRect(x + 10, 36, 1, 6), "#8ecae6");
        }
        // At t = 3 the crown stands one cell to the left, which would show if the trunk moved
        // along with it.
        cellRow("trunk stays", 0, 3, QRect(104, 44, 2, 8), "#5b3a26");

        // Sunny and sunshower share the light in this scene, so one list of cells serves both. The
        // name prefix keeps the rows apart.
        for (int weather : {0, 3}) {
            const QByteArray w = weather == 0 ? "sunny " : "sunshower ";
            cellRow(w + "sunbeam", weather, 0, QRect(110, 94, 19, 4), "#a5714b");
            cellRow(w + "sunbeam beside the rug", weather, 0, QRect(116, 98, 13, 6), "#a5714b");
            // The beam is painted over the plank seam. Without sun the same cells show the seam's
            // darker colour, as the cloudy and rainy rows below expect.
            cellRow(w + "sunbeam over a plank seam", weather, 0, QRect(120, 94, 2, 10), "#a5714b");
            // The shadow strips have the colour of the bare planks, the one the "no sunbeam" row
            // expects, so they read as gaps in the light.
            cellRow(w + "upright rim shadow", weather, 0, QRect(129, 94, 4, 10), "#8a5a3b");
            cellRow(w + "lying rim shadow", weather, 0, QRect(116, 104, 5, 3), "#8a5a3b");
            // The knot keeps its own colour inside the beam, so it has to be painted after it.
            cellRow(w + "knot on the sunbeam", weather, 0, QRect(142, 104, 1, 2), "#6b4230");
            cellRow(w + "blue sky", weather, 0, cell(97, 19), "#8ecae6");
            cellRow(w + "blue lower sky", weather, 0, cell(97, 45), "#a8d8ea");
            cellRow(w + "white cloud", weather, 0, cell(98, 26), "#ffffff");
        }
        // Cloudy and rainy share the grey sky and the missing beam. The sampled sky and cloud
        // cells also have to lie clear of raindrops, since their colours are compared exactly.
        for (int weather : {1, 2}) {
            const QByteArray w = weather == 1 ? "cloudy " : "rainy ";
            cellRow(w + "no sunbeam", weather, 0, QRect(116, 94, 4, 10), "#8a5a3b");
            cellRow(w + "seam without sunbeam", weather, 0, QRect(120, 94, 2, 10), "#7a4e33");
            cellRow(w + "grey sky", weather, 0, cell(97, 19), "#aeb9bd");
            cellRow(w + "grey lower sky", weather, 0, cell(97, 45), "#bec8ca");
            cellRow(w + "grey cloud", weather, 0, cell(98, 26), "#d8d5cc");
        }

        // What covers what.
        cellRow("seam across the floor edge", 0, 0, QRect(20, 92, 2, 2), "#7a4e33");
        // The frame hides the curtain's columns 92 and 93; column 91 in the next row shows where
        // the curtain comes out beside it.
        cellRow("frame over the left curtain", 0, 0, QRect(92, 14, 2, 24), "#5b3a26");
        cellRow("left curtain beside the frame", 0, 0, QRect(91, 12, 1, 26), "#b8474f");
        // Runs from x 87 to 94, so it crosses the curtain and both frame columns. It must be
        // painted after the two of them.
        cellRow("tieback over curtain and frame", 0, 0, QRect(87, 38, 8, 3), "#d9a441");
        cellRow("sill over the curtains", 0, 0, QRect(88, 56, 6, 4), "#6b4530");
        cellRow("left curtain below the sill", 0, 0, QRect(91, 60, 1, 2), "#b8474f");
        cellRow("window cross over the tree", 0, 0, QRect(96, 33, 42, 3), "#5b3a26");
        // In row 80 the pot covers the rim from x 138 on, and the rim sticks out by a cell at
        // either end, at 137 and 148.
        cellRow("pot over its rim's second row", 0, 0, QRect(138, 80, 1, 1), "#a35b33");
        cellRow("rim's second row, left end", 0, 0, cell(137, 80), "#8a4a28");
        cellRow("rim's second row, right end", 0, 0, cell(148, 80), "#8a4a28");
        cellRow("clock hands", 0, 0, QRect(55, 21, 1, 3), "#3a2d26");
        cellRow("rug diamond", 0, 0, QRect(96, 106, 2, 2), "#f0937f");
        cellRow("rug shadow edge", 0, 0, QRect(44, 114, 72, 2), "#a83c3c");
    }
    void roomCells() { checkScene(Room); }

    void nightCells_data()
    {
        addCellColumns();
        // Clear night, t = 0: shooting star, dim cross star, stars 0, 3, 6, 9 dim.
        cellRow("t0 shooting star head", 0, 0, cell(126, 20), "#ffffff");
        cellRow("t0 shooting star trail", 0, 0, cell(128, 21), "#e8eeff");
        cellRow("t0 shooting star trail end", 0, 0, cell(130, 22), "#aab8e0");
        // The cross star is dim on even ticks and bright on odd ones.
        cellRow("t0 cross star upright", 0, 0, QRect(102, 24, 1, 5), "#c9d4f0");
        cellRow("t0 cross star lying", 0, 0, QRect(100, 26, 5, 1), "#c9d4f0");
        // Star i is dim when i + t is a multiple of 3. At t = 0 that takes stars 0, 3, 6 and 9; at
        // t = 1 it takes 2, 5 and 8.
        cellRow("t0 star 0 dim", 0, 0, cell(100, 22), "#9aa7d8");
        cellRow("t0 star 1 bright", 0, 0, cell(108, 30), "#ffffff");
        cellRow("t0 star 2 bright", 0, 0, cell(103, 42), "#ffffff");
        cellRow("t0 star 3 dim", 0, 0, cell(112, 46), "#9aa7d8");
        cellRow("t0 star 6 dim", 0, 0, cell(134, 26), "#9aa7d8");
        cellRow("t0 star 9 dim", 0, 0, cell(130, 36), "#9aa7d8");
        cellRow("t0 star 10 bright", 0, 0, cell(98, 46), "#ffffff");
        // Star 4 lies behind the window's lying bar and star 11 behind the upright one. The bars
        // must be painted after the stars.
        cellRow("t0 star 4 under the cross", 0, 0, cell(99, 34), "#151530");
        cellRow("t0 star 11 under the cross", 0, 0, cell(116, 40), "#151530");
        // The flame stands at x 24 when t is a multiple of 3 and at x 23 otherwise.
        cellRow("t0 flame at x 24", 0, 0, QRect(24, 66, 2, 4), "#f5c542");
        cellRow("t0 wall left of the flame", 0, 0, QRect(23, 66, 1, 4), "#232342");
        // The tip keeps its column and moves between row 65 on even ticks and row 66 on odd ones.
        // Its cycle is separate from the flame's.
        cellRow("t0 flame tip at y 65", 0, 0, QRect(23, 65, 2, 1), "#ff9d3c");
        cellRow("t0 moon", 0, 0, QRect(121, 25, 2, 3), "#f5e9b8");
        cellRow("t0 crater", 0, 0, QRect(123, 28, 2, 2), "#e3d3a0");
        cellRow("t0 moonlight", 0, 0, QRect(96, 92, 20, 6), "#4a3f60");
        cellRow("t0 clear sky", 0, 0, cell(97, 19), "#1b2a52");

        cellRow("t1 no shooting star", 0, 1, cell(126, 20), "#1b2a52");
        cellRow("t1 no shooting star trail", 0, 1, cell(130, 22), "#1b2a52");
        cellRow("t1 cross star bright", 0, 1, QRect(102, 24, 1, 5), "#ffffff");
        cellRow("t1 star 0 bright", 0, 1, cell(100, 22), "#ffffff");
        cellRow("t1 star 2 dim", 0, 1, cell(103, 42), "#9aa7d8");
        cellRow("t1 star 5 dim", 0, 1, cell(128, 44), "#9aa7d8");
        cellRow("t1 star 8 dim", 0, 1, cell(105, 26), "#9aa7d8");
        cellRow("t1 star 3 bright", 0, 1, cell(112, 46), "#ffffff");
        // Starts at row 67 because on odd ticks the tip is painted over the flame's top row.
        cellRow("t1 flame at x 23", 0, 1, QRect(23, 67, 2, 3), "#f5c542");
        cellRow("t1 wall right of the flame", 0, 1, QRect(25, 66, 1, 4), "#232342");
        cellRow("t1 flame tip at y 66, over the flame", 0, 1, QRect(23, 66, 2, 1), "#ff9d3c");
        cellRow("t1 wall above the tip", 0, 1, QRect(23, 65, 2, 1), "#232342");
        cellRow("t12 shooting star again", 0, 12, cell(126, 20), "#ffffff");
        cellRow("t12 flame at x 24", 0, 12, QRect(24, 66, 2, 4), "#f5c542");
        // The cycles' lengths: the shooting star every 12 ticks, the flame's
        // flicker every 3, its tip every 2, the twinkle every 3, the cross
        // star every 2.
        cellRow("t4 no shooting star", 0, 4, cell(126, 20), "#1b2a52");
        cellRow("t6 no shooting star", 0, 6, cell(126, 20), "#1b2a52");
        cellRow("t24 shooting star", 0, 24, cell(126, 20), "#ffffff");
        cellRow("t2 flame at x 23", 0, 2, QRect(23, 67, 2, 3), "#f5c542");
        cellRow("t2 flame tip at y 65", 0, 2, QRect(23, 65, 2, 1), "#ff9d3c");
        // At t = 3 the flame is back at x 24 while the tip is low: the two cycles meet in a
        // combination that t = 0 to 2 do not show.
        cellRow("t3 flame at x 24", 0, 3, QRect(24, 67, 2, 3), "#f5c542");
        cellRow("t3 wall left of the flame", 0, 3, QRect(23, 67, 1, 3), "#232342");
        cellRow("t3 flame tip at y 66", 0, 3, QRect(23, 66, 2, 1), "#ff9d3c");
        cellRow("t3 star 0 dim", 0, 3, cell(100, 22), "#9aa7d8");
        cellRow("t2 cross star dim", 0, 2, QRect(102, 24, 1, 5), "#c9d4f0");
        cellRow("t3 cross star bright", 0, 3, QRect(102, 24, 1, 5), "#ffffff");

        // Overcast nights at t = 0: both clouds, the sky darker, no moon.
        for (int weather : {1, 2}) {
            const QByteArray w = weather == 1 ? "cloudy " : "rainy ";
            // The upper cloud is 17 cells wide, from 97 to 113, so 96 and 114 are the first sky
            // cells on either side.
            cellRow(w + "upper cloud", weather, 0, QRect(97, 21, 17, 5), "#262649");
            cellRow(w + "sky left of the upper cloud", weather, 0, QRect(96, 24, 1, 2), "#161e38");
            cellRow(w + "sky right of the upper cloud", weather, 0, QRect(114, 21, 1, 5), "#161e38");
            // The lower cloud begins at 116 here, nine cells into its run from 107. Its first
            // three columns lie behind the upright bar, leaving 119 to 128 in view.
            cellRow(w + "lower cloud, right of the cross", weather, 0, QRect(119, 36, 10, 3), "#222244");
            cellRow(w + "cross over the lower cloud", weather, 0, QRect(116, 36, 3, 3), "#151530");
            cellRow(w + "sky right of the lower cloud", weather, 0, QRect(129, 36, 1, 3), "#161e38");
            cellRow(w + "sky below the lower cloud", weather, 0, QRect(119, 39, 10, 1), "#161e38");
            cellRow(w + "no moon", weather, 0, QRect(121, 25, 3, 5), "#161e38");
            cellRow(w + "no star 6", weather, 0, cell(134, 26), "#161e38");
            // Rows 27 and 28 are the part of the star's upright that hangs below the upper cloud.
            // Higher up, the cloud would hide the star even if it were painted.
            cellRow(w + "no cross star", weather, 0, QRect(102, 27, 1, 2), "#161e38");
            cellRow(w + "no moonlight", weather, 0, QRect(96, 92, 20, 6), "#3a2f4b");
        }
        cellRow("t0 clear night has no clouds", 0, 0, cell(110, 23), "#1b2a52");
        // The clouds wrap: the upper one every 22 ticks, the lower every 18.
        cellRow("t21 upper cloud at its right end", 1, 21, QRect(119, 21, 16, 5), "#262649");
        cellRow("t21 sky left of the upper cloud", 1, 21, QRect(114, 21, 1, 5), "#161e38");
        cellRow("t22 upper cloud back at 97", 1, 22, QRect(97, 21, 17, 5), "#262649");
        cellRow("t22 sky right of the upper cloud", 1, 22, QRect(119, 21, 1, 5), "#161e38");
        // The left edge is 107 + (t + 9) mod 18. At t = 8 that is 107 + 17 = 124, and one tick
        // later it is 107.
        cellRow("t8 lower cloud at its right end", 1, 8, QRect(124, 36, 13, 3), "#222244");
        cellRow("t8 sky left of the lower cloud", 1, 8, QRect(123, 36, 1, 3), "#161e38");
        cellRow("t9 lower cloud back at 107", 1, 9, QRect(107, 36, 8, 3), "#222244");
        cellRow("t9 sky right of the lower cloud", 1, 9, QRect(120, 36, 1, 3), "#161e38");

        // Sunshower: moon, stars and moonlight with clouds, no cross or shooting star.
        cellRow("sunshower moon", 3, 0, QRect(121, 25, 2, 3), "#f5e9b8");
        cellRow("sunshower star 6", 3, 0, cell(134, 26), "#9aa7d8");
        cellRow("sunshower moonlight", 3, 0, QRect(96, 92, 20, 6), "#4a3f60");
        // Star 0 at (100, 22) falls inside this rectangle and is due at t = 0, so the cloud must
        // be painted after the stars.
        cellRow("sunshower upper cloud over star 0", 3, 0, QRect(97, 21, 17, 5), "#262649");
        // Taken at t = 1, when the cross star would be at its brightest, and below the cloud,
        // where nothing else could hide it.
        cellRow("sunshower no cross star", 3, 1, QRect(102, 27, 1, 2), "#1b2a52");
        // Tick 0 is one at which a clear night shows the shooting star, so its absence here is due
        // to the weather.
        cellRow("sunshower no shooting star", 3, 0, cell(126, 20), "#1b2a52");
        cellRow("sunshower clear sky colour", 3, 0, cell(97, 19), "#1b2a52");

        // The moonlight lies under the rug.
        cellRow("rug over the moonlight", 0, 0, QRect(96, 101, 16, 12), "#5b4a72");
        // Has the same colour as the floor on nights without moonlight, so the strip beside the
        // light reads as unlit floor.
        cellRow("moonlight shadow", 0, 0, QRect(116, 92, 4, 6), "#3a2f4b");
    }
    void nightCells() { checkScene(Night); }

    void meadowCells_data()
    {
        addCellColumns();
        // Sunny, t = 0.
        cellRow("t0 cloud A body", 0, 0, QRect(14, 14, 22, 5), "#fff0d8");
        cellRow("t0 sky left of cloud A", 0, 0, QRect(13, 14, 1, 5), "#ffb37a");
        cellRow("t0 sky right of cloud A", 0, 0, QRect(36, 14, 1, 5), "#ffb37a");
        cellRow("t0 cloud A top", 0, 0, QRect(20, 11, 10, 3), "#fff0d8");
        cellRow("t0 sky left of cloud A top", 0, 0, QRect(19, 11, 1, 3), "#ff9d6b");
        cellRow("t0 sky right of cloud A top", 0, 0, QRect(30, 11, 1, 3), "#ff9d6b");
        cellRow("t0 cloud B", 0, 0, QRect(72, 26, 16, 4), "#fff3e0");
        cellRow("t0 sky left of cloud B", 0, 0, cell(71, 26), "#ffb37a");
        cellRow("t0 sky right of cloud B", 0, 0, cell(88, 29), "#ffc98f");
        // Clouds C and D are absent in sunny weather, so the later rows that follow their movement
        // use cloudy weather.
        cellRow("t0 no cloud C", 0, 0, QRect(96, 7, 20, 5), "#ff9d6b");
        cellRow("t0 no cloud D", 0, 0, QRect(49, 21, 7, 4), "#ffb37a");
        cellRow("t0 sun", 0, 0, QRect(120, 6, 18, 4), "#ffdd57");
        cellRow("t0 sun core", 0, 0, QRect(124, 10, 10, 10), "#ffe98a");
        cellRow("t0 sun bottom row", 0, 0, QRect(120, 23, 18, 1), "#ffdd57");
        // The bird moves two cells per tick. Its second stroke starts three cells further right
        // and one row higher than the first.
        cellRow("t0 bird first stroke", 0, 0, QRect(0, 16, 2, 1), "#7a5f52");
        cellRow("t0 bird second stroke", 0, 0, QRect(3, 15, 2, 1), "#7a5f52");
        cellRow("t0 sky between the strokes", 0, 0, cell(2, 16), "#ffb37a");
        cellRow("t0 sky beside the second stroke", 0, 0, cell(5, 15), "#ffb37a");
        // The butterfly is closed on even ticks, one cell wide and two high. On odd ticks it is
        // open, three cells wide and one high.
        cellRow("t0 butterfly closed", 0, 0, QRect(31, 54, 1, 2), "#d9a441");
        cellRow("t0 canopy left of the butterfly", 0, 0, QRect(30, 54, 1, 2), "#6f9c4a");
        cellRow("t0 canopy right of the butterfly", 0, 0, QRect(32, 54, 1, 2), "#6f9c4a");
        cellRow("t0 band 0", 0, 0, cell(150, 0), "#ff9d6b");
        // Rows 27 and 28 are the two sides of the border between bands 1 and 2.
        cellRow("t0 band 1", 0, 0, cell(150, 27), "#ffb37a");
        cellRow("t0 band 2", 0, 0, cell(150, 28), "#ffc98f");
        cellRow("t0 band 3", 0, 0, cell(150, 61), "#ffe0ae");

        // t = 1: wings open; the trees sway apart.
        cellRow("t1 butterfly left wing", 0, 1, cell(34, 55), "#f8e3a0");
        cellRow("t1 butterfly body", 0, 1, cell(35, 55), "#d9a441");
        cellRow("t1 butterfly right wing", 0, 1, cell(36, 55), "#f8e3a0");
        cellRow("t1 no body below when open", 0, 1, cell(35, 56), "#5e8f3e");
        // Canopy 1's top rests at columns 16 to 35 and stands one cell to the right here. The top
        // of tree 2, at rest from 126 to 141, has moved one cell to the left.
        cellRow("t1 tree 1 canopy top, left column", 0, 1, QRect(17, 44, 1, 2), "#5e8f3e");
        cellRow("t1 tree 1 canopy top, right column", 0, 1, QRect(36, 44, 1, 6), "#5e8f3e");
        cellRow("t1 sky left of tree 1 canopy top", 0, 1, cell(16, 44), "#ffe0ae");
        cellRow("t1 sky right of tree 1 canopy top", 0, 1, cell(37, 44), "#ffe0ae");
        // Just the upper part of the canopy sways; this lower column is where it would be at rest.
        cellRow("t1 tree 1 canopy bottom stays", 0, 1, QRect(14, 56, 1, 2), "#5e8f3e");
        cellRow("t1 tree 2 canopy top, left column", 0, 1, QRect(125, 48, 1, 5), "#5e8f3e");
        cellRow("t1 tree 2 canopy top, right column", 0, 1, QRect(140, 48, 1, 5), "#5e8f3e");
        cellRow("t1 sky left of tree 2 canopy top", 0, 1, cell(124, 48), "#ffe0ae");
        cellRow("t1 sky right of tree 2 canopy top", 0, 1, cell(141, 48), "#ffe0ae");
        cellRow("t1 tree 2 apple", 0, 1, cell(132, 51), "#d9534f");
        cellRow("t1 tree 1 apple", 0, 1, cell(23, 48), "#d9534f");
        // Two ticks later the sway has turned round: tree 1's top is one cell left of rest, tree
        // 2's one cell right.
        cellRow("t3 tree 1 canopy top, left column", 0, 3, QRect(15, 44, 1, 2), "#5e8f3e");
        cellRow("t3 tree 2 canopy top, right column", 0, 3, QRect(142, 48, 1, 5), "#5e8f3e");

        // Grass blade 1 (22, 108) and flower 0 (16, 104) sway with phases 1 and 0.
        cellRow("t0 blade 1 tip shifted right", 0, 0, cell(23, 108), "#5e8f3e");
        cellRow("t0 blade 1 beside its tip", 0, 0, cell(22, 108), "#7fae52");
        cellRow("t0 blade 1 stem", 0, 0, QRect(22, 109, 1, 2), "#5e8f3e");
        // The head is three cells wide and centred on the stem at x 16. At t = 1 it moves to 16 to
        // 18.
        cellRow("t0 flower 0 head", 0, 0, QRect(15, 102, 3, 2), "#e8f0a0");
        cellRow("t0 flower 0 stem", 0, 0, QRect(16, 104, 1, 4), "#5e8f3e");
        cellRow("t1 flower 0 head shifted right", 0, 1, QRect(16, 102, 3, 2), "#e8f0a0");
        cellRow("t1 flower 2 head", 0, 1, QRect(122, 104, 3, 2), "#fff3e0");

        // Bird at the right edge, and back at the left.
        cellRow("t79 bird at the right edge", 0, 79, QRect(158, 16, 2, 1), "#7a5f52");
        cellRow("t79 sky before the bird", 0, 79, cell(157, 16), "#ffb37a");
        cellRow("t79 second stroke off the grid", 0, 79, QRect(156, 15, 4, 1), "#ffb37a");
        cellRow("t80 bird back at 0", 0, 80, QRect(0, 16, 2, 1), "#7a5f52");
        cellRow("t80 bird second stroke", 0, 80, QRect(3, 15, 2, 1), "#7a5f52");
        cellRow("t80 right edge clear", 0, 80, QRect(156, 15, 4, 2), "#ffb37a");

        // The clouds wrap every 30 ticks, each at its own tick; the butterfly
        // every 25.
        cellRow("t29 cloud A at its right end", 0, 29, QRect(43, 14, 15, 5), "#fff0d8");
        cellRow("t29 sky left of cloud A", 0, 29, cell(42, 14), "#ffb37a");
        cellRow("t30 cloud A back at 14", 0, 30, QRect(14, 14, 22, 5), "#fff0d8");
        cellRow("t30 sky right of cloud A", 0, 30, cell(36, 14), "#ffb37a");
        // Cloud B's left edge is 60 + (t + 12) mod 30, which gives 72 at t = 0, 89 at t = 17 and
        // 60 at t = 18.
        cellRow("t17 cloud B at its right end", 0, 17, QRect(89, 26, 16, 4), "#fff3e0");
        cellRow("t17 sky left of cloud B", 0, 17, cell(88, 26), "#ffb37a");
        cellRow("t18 cloud B back at 60", 0, 18, QRect(60, 26, 16, 4), "#fff3e0");
        cellRow("t18 sky right of cloud B", 0, 18, cell(76, 26), "#ffb37a");
        // Cloud C's left edge is 90 + (t + 6) mod 30, so it wraps at t = 24.
        cellRow("t23 cloud C at its right end", 1, 23, QRect(119, 7, 20, 5), "#e6e3d9");
        cellRow("t23 sky left of cloud C", 1, 23, cell(118, 7), "#b4b0a6");
        cellRow("t24 cloud C back at 90", 1, 24, QRect(90, 7, 20, 5), "#e6e3d9");
        cellRow("t24 sky right of cloud C", 1, 24, cell(110, 7), "#b4b0a6");
        // Cloud D's left edge is 28 + (t + 21) mod 30: 49 at t = 0, 57 at t = 8, then back to 28.
        cellRow("t8 cloud D at its right end", 1, 8, QRect(57, 21, 14, 4), "#e6e3d9");
        cellRow("t8 sky left of cloud D", 1, 8, cell(56, 21), "#c0bcb2");
        cellRow("t9 cloud D back at 28", 1, 9, QRect(28, 21, 14, 4), "#e6e3d9");
        cellRow("t9 sky right of cloud D", 1, 9, cell(42, 21), "#c0bcb2");
        // The body is at 31 + 4 * 24 = 127, and the next tick takes it back to 31.
        cellRow("t24 butterfly at its right end", 0, 24, QRect(127, 54, 1, 2), "#d9a441");
        cellRow("t24 canopy left of the butterfly", 0, 24, QRect(126, 54, 1, 2), "#6f9c4a");
        // Same place as at t = 0 but with open wings: 25 is odd, so the wings follow the tick
        // itself and not the place in the 25-tick flight.
        cellRow("t25 butterfly back, left wing", 0, 25, cell(30, 55), "#f8e3a0");
        cellRow("t25 butterfly back, body", 0, 25, cell(31, 55), "#d9a441");
        cellRow("t25 butterfly back, right wing", 0, 25, cell(32, 55), "#f8e3a0");

        // Cloudy, t = 0: grey lid, clouds C and D, no sun; the butterfly still flies.
        cellRow("cloudy band 0", 1, 0, cell(150, 0), "#b4b0a6");
        cellRow("cloudy band 1", 1, 0, cell(150, 27), "#c0bcb2");
        cellRow("cloudy band 2", 1, 0, cell(150, 28), "#cdc9bf");
        cellRow("cloudy band 3", 1, 0, cell(150, 61), "#dad6cb");
        // These are rows 12 and 13, the last two of the top band, below cloud C's rows 7 to 11.
        // Neither the sun nor that cloud can confuse the check.
        cellRow("cloudy no sun", 1, 0, QRect(120, 12, 18, 2), "#b4b0a6");
        cellRow("cloudy cloud A", 1, 0, QRect(14, 14, 22, 5), "#e6e3d9");
        cellRow("cloudy cloud B", 1, 0, QRect(72, 26, 16, 4), "#dedbd1");
        cellRow("cloudy cloud C", 1, 0, QRect(96, 7, 20, 5), "#e6e3d9");
        cellRow("cloudy left of cloud C", 1, 0, cell(95, 7), "#b4b0a6");
        cellRow("cloudy right of cloud C", 1, 0, cell(116, 11), "#b4b0a6");
        cellRow("cloudy cloud D", 1, 0, QRect(49, 21, 14, 4), "#e6e3d9");
        cellRow("cloudy left of cloud D", 1, 0, cell(48, 21), "#c0bcb2");
        cellRow("cloudy right of cloud D", 1, 0, cell(63, 24), "#c0bcb2");
        cellRow("cloudy butterfly", 1, 0, QRect(31, 54, 1, 2), "#d9a441");

        cellRow("rainy no butterfly", 2, 0, QRect(31, 54, 1, 2), "#6f9c4a");
        // Looks where the left wing would be on an odd tick, so both wing positions are covered
        // together with the row above.
        cellRow("rainy no butterfly, open", 2, 1, cell(34, 55), "#6f9c4a");
        cellRow("rainy no sun", 2, 0, QRect(124, 12, 10, 2), "#b4b0a6");

        // Sunshower: sunset, sun, all four clouds light, no butterfly.
        cellRow("sunshower band 0", 3, 0, cell(150, 0), "#ff9d6b");
        cellRow("sunshower sun core", 3, 0, QRect(124, 10, 10, 10), "#ffe98a");
        cellRow("sunshower cloud A", 3, 0, QRect(14, 14, 22, 5), "#fff0d8");
        cellRow("sunshower cloud B", 3, 0, QRect(76, 26, 12, 4), "#fff3e0");
        cellRow("sunshower cloud C", 3, 0, QRect(96, 7, 20, 5), "#fff0d8");
        cellRow("sunshower cloud D", 3, 0, QRect(49, 21, 14, 4), "#fff0d8");
        cellRow("sunshower no butterfly", 3, 0, QRect(31, 54, 1, 2), "#6f9c4a");
        // At t = 14 cloud C starts at 90 + 20 = 110 and reaches 129, across the sun's left columns
        // from 120 on. It must be painted after the sun.
        cellRow("t14 cloud C in front of the sun", 3, 14, QRect(120, 7, 4, 5), "#fff0d8");

        // The rainbow's cells at s = 0, 20 and 40 of every arc.
        cellRow("arc 0 s0", 3, 0, cell(66, 50), "#e05a5a");
        cellRow("arc 0 s20", 3, 0, cell(36, 30), "#e05a5a");
        cellRow("arc 0 s40", 3, 0, cell(6, 50), "#e05a5a");
        cellRow("arc 1 s0", 3, 0, cell(64, 51), "#e0a75a");
        cellRow("arc 1 s20", 3, 0, cell(36, 32), "#e0a75a");
        cellRow("arc 1 s40", 3, 0, cell(8, 51), "#e0a75a");
        cellRow("arc 2 s0", 3, 0, cell(62, 52), "#e8d56a");
        cellRow("arc 2 s20", 3, 0, cell(36, 34), "#e8d56a");
        cellRow("arc 2 s40", 3, 0, cell(10, 52), "#e8d56a");
        cellRow("arc 3 s0", 3, 0, cell(60, 52), "#7fae52");
        cellRow("arc 3 s20", 3, 0, cell(36, 36), "#7fae52");
        cellRow("arc 4 s0", 3, 0, cell(58, 53), "#5a8fd0");
        cellRow("arc 4 s20", 3, 0, cell(36, 38), "#5a8fd0");
        // The left feet of the inner two arcs lie under tree 1's canopy.
        cellRow("arc 3 s40 under tree 1", 3, 0, cell(12, 52), "#6f9c4a");
        cellRow("arc 4 s40 under tree 1", 3, 0, cell(14, 53), "#6f9c4a");
        // Row 40 is just under the top of the innermost arc, whose row is 38, and row 29 in the
        // next check is just above the outermost.
        cellRow("sky inside the arcs", 3, 0, cell(36, 40), "#ffc98f");
        cellRow("sky outside the arcs", 3, 0, cell(36, 29), "#ffc98f");
        cellRow("sunny has no rainbow", 0, 0, cell(36, 30), "#ffc98f");
        cellRow("rainy has no rainbow", 2, 0, cell(36, 30), "#cdc9bf");

        // What covers what.
        cellRow("fence rail across a post", 0, 0, QRect(2, 64, 2, 1), "#96754e");
        cellRow("fence post below the rail", 0, 0, QRect(2, 65, 2, 2), "#8a6a45");
        cellRow("last fence post", 0, 0, QRect(146, 68, 2, 2), "#8a6a45");
        cellRow("far hills", 0, 0, QRect(4, 68, 14, 2), "#b3d48a");
    }
    void meadowCells() { checkScene(Meadow); }

    // Raindrops are translucent and laid over the finished picture, so each
    // drop cell is the dry picture's colour with the drop colour over it.
    void rain_data()
    {
        // Rainy rows are compared with cloudy weather and sunshower rows with sunny, the pairs
        // whose pictures agree at the cells under test.
        QTest::addColumn<int>("bg");
        QTest::addColumn<int>("weather");
        QTest::addColumn<int>("dryWeather");  // the same picture without rain
        QTest::addColumn<qint64>("t");
        QTest::addColumn<QList<QPoint>>("drops");  // top cells
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QList<QPoint>>("hidden");  // drop cells under the window cross

        // Drops 0 to 13 at t = 0, but those the window cross covers.
        const QList<QPoint> roomT0{{96, 18}, {103, 29}, {110, 40}, {124, 30}, {131, 41},
                                   {96, 20}, {103, 31}, {110, 42}, {131, 43}, {96, 22}};
        // Drops 3 and 9 under the upright bar; drop 13 and the lower half of
        // drop 10 under the lying bar.
        const QList<QPoint> underCross{{117, 19}, {117, 20}, {117, 21}, {117, 22}, {103, 33}, {103, 34}, {124, 33}};
        // Drop 10 is missing from the visible list, since the check there wants both cells of a
        // drop in view.
        QTest::newRow("room rainy t0") << int(Room) << 2 << 1 << qint64(0) << roomT0 << 2
                                       << "rgba(120,150,200,.6)" << underCross;
        // Drop 0 has moved 3 cells right and 13 down: from (96, 18) to (99, 31).
        QTest::newRow("room rainy t1") << int(Room) << 2 << 1 << qint64(1) << QList<QPoint>{{99, 31}} << 2
                                       << "rgba(120,150,200,.6)" << QList<QPoint>{};
        // At t = 14 every drop has come round once across (42 cells) and is
        // 182 mod 32 rows down.
        const QList<QPoint> roomT14{{96, 40}, {103, 19}, {110, 30}, {124, 20}, {131, 31},
                                    {96, 42}, {103, 21}, {124, 22}, {96, 44}, {103, 23}};
        QTest::newRow("room rainy t14") << int(Room) << 2 << 1 << qint64(14) << roomT14 << 2
                                        << "rgba(120,150,200,.6)" << QList<QPoint>{};
        // The night scene uses the room's drop positions with a colour and opacity of its own.
        QTest::newRow("night rainy t14") << int(Night) << 2 << 1 << qint64(14) << roomT14 << 2
                                         << "rgba(140,160,210,.5)" << QList<QPoint>{};
        QTest::newRow("room sunshower t0") << int(Room) << 3 << 0 << qint64(0) << roomT0 << 2
                                           << "rgba(120,150,200,.6)" << underCross;
        QTest::newRow("night rainy t0") << int(Night) << 2 << 1 << qint64(0) << roomT0 << 2
                                        << "rgba(140,160,210,.5)" << underCross;
        QTest::newRow("night rainy t1") << int(Night) << 2 << 1 << qint64(1) << QList<QPoint>{{99, 31}} << 2
                                        << "rgba(140,160,210,.5)" << QList<QPoint>{};
        // In the meadow drops are three cells high and cross the whole width. Neighbours start 37
        // columns and 53 rows apart: drop 2 is at (74, 106).
        const QList<QPoint> meadowT0{{0, 0}, {37, 53}, {74, 106}};
        QTest::newRow("meadow rainy t0") << int(Meadow) << 2 << 1 << qint64(0) << meadowT0 << 3
                                         << "rgba(120,150,200,.55)" << QList<QPoint>{};
        // A tick moves a meadow drop 11 cells right and 29 down, wrapping at 160 and 110. Drop 2
        // goes from row 106 to 135 mod 110 = 25.
        QTest::newRow("meadow rainy t1") << int(Meadow) << 2 << 1 << qint64(1)
                                         << QList<QPoint>{{11, 29}, {48, 82}, {85, 25}} << 3
                                         << "rgba(120,150,200,.55)" << QList<QPoint>{};
        // At t = 15 the drops have wrapped across (165 mod 160) and down (435 mod 110).
        QTest::newRow("meadow rainy t15") << int(Meadow) << 2 << 1 << qint64(15)
                                          << QList<QPoint>{{5, 105}, {42, 48}, {79, 101}, {116, 44}, {153, 97}} << 3
                                          << "rgba(120,150,200,.55)" << QList<QPoint>{};
        // A sunny meadow has no rainbow and fewer clouds, so the two pictures differ elsewhere.
        // The comparison holds because it looks just at these drops and the cells beside them.
        QTest::newRow("meadow sunshower t0") << int(Meadow) << 3 << 0 << qint64(0) << meadowT0 << 3
                                             << "rgba(120,150,200,.55)" << QList<QPoint>{};
    }
    void rain()
    {
        QFETCH(int, bg);
        QFETCH(int, weather);
        QFETCH(int, dryWeather);
        QFETCH(qint64, t);
        QFETCH(QList<QPoint>, drops);
        QFETCH(int, height);
        QFETCH(QString, colour);
        QFETCH(QList<QPoint>, hidden);
        // The optional is dereferenced unchecked, so the colour in a row has to be one that
        // parseColor accepts.
        const Color drop = *parseColor(colour.toStdString());
        // Both pictures use the same tick, so clouds, trees and other moving parts stand in the
        // same place.
        const Surface wet = render(bg, weather, t);
        const Surface dry = render(bg, dryWeather, t);
        // Compares the four pixels of one cell exactly. It needs no tolerance, because a cell
        // without a drop should be painted the same way in both pictures.
        const auto same = [&](int cx, int cy) {
            for (int py = 2 * cy; py < 2 * cy + 2; ++py)
                for (int px = 2 * cx; px < 2 * cx + 2; ++px)
                    if (wet.pixelColor(px, py) != dry.pixelColor(px, py))
                        return false;
            return true;
        };
        for (const QPoint& d : drops) {
            for (int cy = d.y(); cy < d.y() + height; ++cy)
                for (int py = 2 * cy; py < 2 * cy + 2; ++py)
                    for (int px = 2 * d.x(); px < 2 * d.x() + 2; ++px) {
                        // The expected colour is worked out from the dry pixel, so a drop may fall
                        // on sky, cloud or grass without the row having to say which.
                        const QColor want = composite(dry.pixelColor(px, py), drop);
                        const QColor got = wet.pixelColor(px, py);
                        QVERIFY2(near(got, want), qPrintable(QStringLiteral("drop (%1, %2): %3, expected %4")
                                                                 .arg(d.x())
                                                                 .arg(d.y())
                                                                 .arg(hex(got), hex(want))));
                    }
            // One cell wide: the cell to its right is dry.
            QVERIFY2(same(d.x() + 1, d.y()), qPrintable(QStringLiteral("right of drop (%1, %2)").arg(d.x()).arg(d.y())));
        }
        // If the bars were painted before the rain, these cells would be tinted and would differ
        // from the dry picture.
        for (const QPoint& h : hidden)
            QVERIFY2(same(h.x(), h.y()), qPrintable(QStringLiteral("hidden drop cell (%1, %2)").arg(h.x()).arg(h.y())));
    }

    // Rain falls only in rainy and sunshower weather, and the painters draw
    // nothing else that differs between cloudy and rainy in the room and the
    // night; in the meadow rainy also grounds the butterfly.
    void rainOnlyWhenItRains()
    {
        // The meadow is left out because its cloudy picture has a butterfly that the rainy one
        // lacks, so differences there would not be rain alone.
        for (int bg : {int(Room), int(Night)})
            for (qint64 t : {0, 5, 17}) {
                const Surface cloudy = render(bg, 1, t);
                const Surface rainy = render(bg, 2, t);
                int changed = 0;
                // Steps by two pixels and so samples one pixel per cell, which is enough since
                // both pictures are built from whole cells.
                for (int y = 0; y < Surface::H; y += 2)
                    for (int x = 0; x < Surface::W; x += 2)
                        if (cloudy.pixelColor(x, y) != rainy.pixelColor(x, y)) {
                            // Only inside the window's sky.
                            QVERIFY(x / 2 >= 96 && x / 2 <= 137 && y / 2 >= 18 && y / 2 <= 51);
                            // Counted so that the test cannot pass on two equal pictures, which
                            // would meet the position check without any rain being painted.
                            ++changed;
                        }
                QVERIFY(changed > 0);
            }
    }

private:
    // Common body of the three cell tests. QFETCH reads the current row of whichever slot is
    // running, so this works from a helper as long as that slot's data came through
    // addCellColumns().
    void checkScene(int bg)
    {
        QFETCH(int, weather);
        QFETCH(qint64, t);
        QFETCH(QRect, cells);
        QFETCH(QString, colour);
        // Stands last on purpose: a failure inside checkCells is recorded but returns here, and no
        // later step may depend on the cells being right.
        checkCells(render(bg, weather, t), cells, colour);
    }
};

QTEST_MAIN(TstScenes)
#include "tst_scenes.moc"
