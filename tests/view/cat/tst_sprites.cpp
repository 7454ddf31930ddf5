// SPDX-License-Identifier: MIT
// The sprite catalogue, its colour rule and the window icon made from it.
#include "support/PixelCheck.h"
#include "view/cat/CatIcon.h"
#include "view/cat/Sprites.h"

#include <QtTest>

#include <set>
#include <utility>

using namespace wumble;
using namespace wumble::test;

// The catalogue is constant data: these hold at compile time.
static_assert(symbolColor('O', 3) == C("#f0e9da"));
// Palette 3 recolours the fur symbol 'O' but not 'W', so the belly keeps its base colour beside
// the changed fur.
static_assert(symbolColor('W', 3) == C("#fff3dd"));
// '.' has no colour at all: the result is an empty optional, which callers must test before they
// dereference it.
static_assert(!symbolColor('.', 0));
// Comparing addresses proves that both names refer to one object, so an index or reference taken
// through either is good for the other.
static_assert(&CATS == &CAT_PALETTES);

namespace {

// Gives both sides of a comparison as text, so a failure prints readable colours. "none" cannot be
// mistaken for a colour, as the expected colours are written with a leading '#'.
QString str(std::optional<Color> c)
{
    return c ? hex(*c) : QStringLiteral("none");
}

// The rows on which two sprites differ.
QList<int> differingRows(const Sprite& a, const Sprite& b)
{
    // Compares whole rows from top to bottom, so a row is listed once however many of its pixels
    // differ, and the list ascends. The check on the carried frame relies on that order when it
    // takes the first entry as the topmost change.
    QList<int> rows;
    for (int y = 0; y < SPRITE_SIZE; ++y)
        if (a.rows[std::size_t(y)] != b.rows[std::size_t(y)])
            rows << y;
    return rows;
}

// Both ends are included: range(14, 21) gives eight rows. If from is greater than to, the list is
// empty.
QList<int> range(int from, int to)
{
    QList<int> r;
    for (int i = from; i <= to; ++i)
        r << i;
    return r;
}

}  // namespace

// Qt Test finds the private slots by name and runs them as tests. A slot ending in _data fills a
// table first, and the slot without that ending then runs once for each row of it.
class TstSprites : public QObject {
    Q_OBJECT
private slots:
    void namesInOrder()
    {
        // The order is part of the contract, because designs and palettes are chosen by bare
        // index: the tests below count on design 1 being the loaf and palette 3 being snow.
        QCOMPARE(CAT_DESIGNS[0].name, std::string_view("classic"));
        QCOMPARE(CAT_DESIGNS[1].name, std::string_view("loaf"));
        QCOMPARE(CAT_DESIGNS[2].name, std::string_view("longhair"));
        QCOMPARE(CATS[0].name, std::string_view("ginger"));
        QCOMPARE(CATS[1].name, std::string_view("gray"));
        QCOMPARE(CATS[2].name, std::string_view("black"));
        QCOMPARE(CATS[3].name, std::string_view("snow"));
        QCOMPARE(hex(CATS[1].fur()), QStringLiteral("#9aa0a8"));
    }

    void frameLayout_data()
    {
        QTest::addColumn<int>("design");
        QTest::addColumn<int>("frame");
        QTest::addColumn<int>("leftEye");   // first column of each eye
        QTest::addColumn<int>("rightEye");
        for (int d = 0; d < 3; ++d)
            for (int f = 0; f < 3; ++f) {
                // The loaf's eyes sit two columns further right: its left eye starts at column 8
                // and its right one at 18, against 6 and 16 for the other designs.
                const int l = d == 1 ? 8 : 6;
                // "%s" reads up to a zero byte, which a string_view does not promise by itself, so
                // the catalogue names have to be zero-terminated strings.
                QTest::addRow("%s %d", CAT_DESIGNS[std::size_t(d)].name.data(), f) << d << f << l << l + 10;
            }
    }
    void frameLayout()
    {
        QFETCH(int, design);
        QFETCH(int, frame);
        QFETCH(int, leftEye);
        QFETCH(int, rightEye);
        const Sprite& s = catSprite(design, frame);
        const QString symbols = QStringLiteral("KOohWPEe.");
        std::set<std::pair<int, int>> eyes;
        for (int y = 0; y < SPRITE_SIZE; ++y) {
            // The row length is checked before any symbol in the row is read, so a short row fails
            // here instead of being indexed past its end.
            QCOMPARE(int(s.rows[std::size_t(y)].size()), 32);
            for (int x = 0; x < SPRITE_SIZE; ++x) {
                const char c = s.at(x, y);
                QVERIFY2(symbols.contains(QLatin1Char(c)), qPrintable(QStringLiteral("%1 at %2,%3").arg(c).arg(x).arg(y)));
                // Rows 0, 1, 30 and 31 must stay empty, which confines the drawing to rows 2 to
                // 29.
                if (y < 2 || y > 29)
                    QCOMPARE(c, '.');
                if (c == 'E' || c == 'e') {
                    // Upper half of the eye on row 10, its shade on row 11.
                    QCOMPARE(c, y == 10 ? 'E' : 'e');
                    // The comparison above rejects an 'E' off row 10, but would accept an 'e' on
                    // row 12, say. Collecting the positions lets the exact comparison after the
                    // loops catch that too.
                    eyes.insert({x, y});
                }
            }
        }
        const std::set<std::pair<int, int>> expected = {
            {leftEye, 10}, {leftEye + 1, 10}, {leftEye, 11}, {leftEye + 1, 11},
            {rightEye, 10}, {rightEye + 1, 10}, {rightEye, 11}, {rightEye + 1, 11}};
        // Set equality fails on a missing eye pixel as well as on a surplus one. Each eye is 2 by
        // 2, which makes eight positions.
        QVERIFY(eyes == expected);
    }

    void framesDifferWhereThePoseChanges_data()
    {
        QTest::addColumn<int>("design");
        QTest::addColumn<QList<int>>("poseBRows");
        QTest::newRow("classic: tail raised") << 0 << range(14, 21);
        QTest::newRow("loaf: ears flicked") << 1 << range(2, 7);
        QTest::newRow("longhair: tail raised") << 2 << range(16, 22);
    }
    void framesDifferWhereThePoseChanges()
    {
        QFETCH(int, design);
        QFETCH(QList<int>, poseBRows);
        const auto& frames = CAT_DESIGNS[std::size_t(design)].frames;
        // The match is exact in both directions: for the classic design every row from 14 to 21
        // must differ somewhere, and no row outside them may.
        QCOMPARE(differingRows(frames[0], frames[1]), poseBRows);
        // The carried frame keeps the head of pose A (ears, eyes, nose) and
        // changes the body below it.
        const QList<int> carried = differingRows(frames[0], frames[2]);
        // Must come before first(), which may not be called on an empty list; a failed QVERIFY
        // leaves the function.
        QVERIFY(!carried.isEmpty());
        QVERIFY2(carried.first() >= 13, qPrintable(QString::number(carried.first())));
    }

    void spritesAreFixedObjects()
    {
        for (int d = 0; d < 3; ++d)
            for (int f = 0; f < 3; ++f) {
                // Addresses are compared, not contents, so an equal copy would fail. Code that
                // keeps a reference to a sprite depends on this.
                QCOMPARE(&catSprite(d, f), &CAT_DESIGNS[std::size_t(d)].frames[std::size_t(f)]);
                QCOMPARE(&catSprite(d, f), &catSprite(d, f));
            }
        // Indices outside the catalogue are held inside it, never read past it.
        QCOMPARE(&catSprite(7, -1), &catSprite(2, 0));
        // A negative index is raised to 0; in the line above, design 7 is lowered to 2 and frame
        // -1 raised to 0.
        QCOMPARE(&catDesign(-3), &CAT_DESIGNS[0]);
    }

    void symbolColours_data()
    {
        QTest::addColumn<int>("palette");
        QTest::addColumn<char>("symbol");
        QTest::addColumn<QString>("expected");
        // Palettes go by index: 0 ginger, 1 gray, 2 black, 3 snow. Rows named "stays" expect the
        // base colour, since a palette replaces only the fur tones.
        QTest::newRow("snow fur") << 3 << 'O' << "#f0e9da";
        QTest::newRow("snow fur shade") << 3 << 'o' << "#d5cab4";
        QTest::newRow("snow highlight") << 3 << 'h' << "#fffdf4";
        QTest::newRow("snow belly stays") << 3 << 'W' << "#fff3dd";
        QTest::newRow("snow eye stays") << 3 << 'E' << "#5b8fd0";
        QTest::newRow("snow outline stays") << 3 << 'K' << "#3a2d26";
        QTest::newRow("gray fur") << 1 << 'O' << "#9aa0a8";
        QTest::newRow("black shade") << 2 << 'o' << "#403c48";
        QTest::newRow("black pink stays") << 2 << 'P' << "#e98a9b";
        QTest::newRow("gray eye shade stays") << 1 << 'e' << "#3a63a0";
        QTest::newRow("transparent") << 0 << '.' << "none";
    }
    void symbolColours()
    {
        QFETCH(int, palette);
        QFETCH(char, symbol);
        QFETCH(QString, expected);
        QCOMPARE(str(symbolColor(symbol, palette)), expected);
    }

    void gingerIsTheBaseColours()
    {
        // Walks the colour table itself, so a symbol added there is covered without a change here.
        for (const SymbolColor& sc : CAT_COLORS)
            QCOMPARE(str(symbolColor(sc.symbol, 0)), hex(sc.color));
        // The loop only compares the catalogue with itself; these literals pin real values, so a
        // wrong table entry cannot pass unnoticed.
        QCOMPARE(hex(*baseColor('O')), QStringLiteral("#e69a52"));
        QCOMPARE(hex(*baseColor('h')), QStringLiteral("#f5b878"));
        // Outline and eyes are the same under every palette.
        for (int p = 0; p < 4; ++p) {
            QCOMPARE(str(symbolColor('K', p)), QStringLiteral("#3a2d26"));
            QCOMPARE(str(symbolColor('E', p)), QStringLiteral("#5b8fd0"));
        }
    }

    void iconIsTheClassicCat()
    {
        // At size 32 one sprite symbol is one icon pixel, so the same x and y address both.
        const QImage icon = catIcon(32);
        QCOMPARE(icon.size(), QSize(32, 32));
        const Sprite& s = catSprite(0, 0);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QColor c = icon.pixelColor(x, y);
                if (s.at(x, y) == '.')
                    QCOMPARE(c.alpha(), 0);
                else
                    QCOMPARE(hex(c), str(baseColor(s.at(x, y))));
            }
        // Spot checks against the drawing itself: an ear tip, an eye, the nose.
        QCOMPARE(hex(icon.pixelColor(5, 2)), QStringLiteral("#3a2d26"));
        // Column 6, row 10 is the first pixel of the left eye, as the layout test expects for
        // design 0.
        QCOMPARE(hex(icon.pixelColor(6, 10)), QStringLiteral("#5b8fd0"));
        QCOMPARE(hex(icon.pixelColor(10, 12)), QStringLiteral("#e98a9b"));
        QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);
    }

    void iconSizesScaleWithoutSmoothing_data()
    {
        QTest::addColumn<int>("size");
        // 16 halves the sprite and 48 enlarges it by 1.5, so sizes that are not whole multiples
        // are covered too.
        QTest::newRow("16") << 16;
        QTest::newRow("48") << 48;
        QTest::newRow("64") << 64;
        QTest::newRow("256") << 256;
    }
    void iconSizesScaleWithoutSmoothing()
    {
        QFETCH(int, size);
        const QImage icon = catIcon(size);
        QCOMPARE(icon.size(), QSize(size, size));
        // FastTransformation picks the nearest pixel without blending, so the outcome holds only
        // colours already in the 32 pixel icon.
        QCOMPARE(icon, catIcon(32).scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        if (size == 64) {
            // Each symbol becomes a 2 by 2 block of its own colour.
            QCOMPARE(hex(icon.pixelColor(13, 21)), QStringLiteral("#5b8fd0"));
            // Pixels 12,20 and 13,21 are opposite corners of the block for symbol 6,10: halved and
            // rounded down, both lead back to it.
            QCOMPARE(hex(icon.pixelColor(12, 20)), QStringLiteral("#5b8fd0"));
        }
    }
};

// Supplies main() with an application object. The moc include has to follow because the Q_OBJECT
// class is defined in this source file rather than in a header.
QTEST_MAIN(TstSprites)
#include "tst_sprites.moc"
