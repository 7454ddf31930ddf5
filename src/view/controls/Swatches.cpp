// SPDX-License-Identifier: MIT
#include "view/controls/Swatches.h"

#include "view/cat/Sprites.h"

#include <QPainter>

#include <array>
#include <cmath>

namespace wumble {

namespace {

// Turns the design and palette tables and the fixed scene and weather colours into lists of swatch
// specs, each with a finished face image. A design's face is drawn from its sprite at full size,
// shrunk to the face size and laid over the tint; the others are filled with one colour or split
// between two. The editor button's face takes the same tint under an icon drawn from a small text
// pattern.
constexpr int FACE = SWATCH_SIZE - 2 * SWATCH_BORDER;  // 10

QImage blankFace(QSize size = {FACE, FACE})
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it is cleared before anything is drawn on it.
    img.fill(Qt::transparent);
    return img;
}

QImage solidFace(Color c)
{
    QImage img = blankFace();
    img.fill(toQColor(c));
    return img;
}

// The sunshower face: sun in the upper-left half, rain in the lower-right,
// split along the diagonal from the top-right to the bottom-left corner. The
// diagonal itself (x + y = 9) goes to the rain.
QImage splitFace(Color sun, Color rain)
{
    QImage img = blankFace();
    // Row 0 has sun in columns 0 to 8 and rain in column 9; row 9 is all rain.
    for (int y = 0; y < FACE; ++y)
        for (int x = 0; x < FACE; ++x)
            img.setPixelColor(x, y, toQColor(x + y < FACE - 1 ? sun : rain));
    return img;
}

QImage tintedUnder(const QImage& picture)
{
    QImage img = blankFace(picture.size());
    QPainter p(&img);
    // The tint goes down first so that it shows only through the picture's transparent parts;
    // drawn last it would veil the painted pixels too.
    p.fillRect(img.rect(), toQColor(SWATCH_TINT));
    p.drawImage(0, 0, picture);
    return img;
}

QString fromView(std::string_view s)
{
    // A string_view need not end in a null character, so the length is passed along.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

}  // namespace

QImage designPreview(int design)
{
    const Sprite& sprite = catSprite(design, FRAME_IDLE_A);
    QImage img(SPRITE_SIZE, SPRITE_SIZE, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    for (int y = 0; y < SPRITE_SIZE; ++y)
        for (int x = 0; x < SPRITE_SIZE; ++x)
            if (const auto c = baseColor(sprite.at(x, y)))
                img.setPixelColor(x, y, toQColor(*c));
    return img;
}

QImage shrinkNearest(const QImage& img, QSize size)
{
    QImage out(size, img.format());
    for (int y = 0; y < size.height(); ++y) {
        // The cast rounds down: for 32 to 10, y = 0 gives 0.5 * 32 / 10 = 1.6, row 1, and y = 9
        // gives 30.4, row 30. As y + 0.5 stays below the target height, the result stays inside
        // the source.
        const int sy = int((y + 0.5) * img.height() / size.height());
        for (int x = 0; x < size.width(); ++x) {
            const int sx = int((x + 0.5) * img.width() / size.width());
            out.setPixel(x, y, img.pixel(sx, sy));
        }
    }
    return out;
}

QList<SwatchSpec> designSwatches()
{
    QList<SwatchSpec> list;
    for (int i = 0; i < int(CAT_DESIGNS.size()); ++i)
        list.append({LookField::Design, i, fromView(CAT_DESIGNS[std::size_t(i)].name),
                     tintedUnder(shrinkNearest(designPreview(i), QSize(FACE, FACE)))});
    return list;
}

QList<SwatchSpec> furSwatches()
{
    QList<SwatchSpec> list;
    for (int i = 0; i < int(CAT_PALETTES.size()); ++i) {
        const CatPalette& p = CAT_PALETTES[std::size_t(i)];
        list.append({LookField::Cat, i, fromView(p.name) + QStringLiteral(" cat"), solidFace(p.fur())});
    }
    return list;
}

QList<SwatchSpec> sceneSwatches()
{
    // The indices 0 to 2 go with SCENE_COUNT, by which stepScene wraps; a scene added here needs
    // that count raised as well.
    return {
        {LookField::Bg, 0, QStringLiteral("room"), solidFace(C("#c39a76"))},
        {LookField::Bg, 1, QStringLiteral("night"), solidFace(C("#232342"))},
        {LookField::Bg, 2, QStringLiteral("meadow"), solidFace(C("#9ec46a"))},
    };
}

QList<SwatchSpec> weatherSwatches()
{
    constexpr Color sun = C("#ffdd57");
    constexpr Color rain = C("#4a7dc9");
    return {
        {LookField::Weather, 0, QStringLiteral("sunny"), solidFace(sun)},
        {LookField::Weather, 1, QStringLiteral("cloudy"), solidFace(C("#9aa5ad"))},
        {LookField::Weather, 2, QStringLiteral("rainy"), solidFace(rain)},
        {LookField::Weather, 3, QStringLiteral("sunshower"), splitFace(sun, rain)},
    };
}

QImage editorButtonFace()
{
    // A small speech bubble with three dots of text; '.' is transparent.
    static constexpr std::array<const char*, 5> ICON = {
        "KKKKKKKKKKK",
        "KWWWWWWWWWK",
        "KWWKWKWKWWK",
        "KKKKKKKKKKK",
        ".KK........",
    };
    constexpr int SCALE = 2;
    // 22 by 10 is the editor button's 26 by 14 less the 2-pixel border on each side, so the face
    // is painted without scaling.
    QImage icon = blankFace(QSize(11 * SCALE, 5 * SCALE));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 11; ++x) {
            const char sym = ICON[std::size_t(y)][x];
            if (sym == '.')
                continue;
            const QColor c = toQColor(sym == 'K' ? C("#3a2d26") : C("#fff8ec"));
            // Each symbol fills a 2 by 2 block: x = 10, y = 4 covers columns 20 and 21 of rows 8
            // and 9, the image's last corner.
            for (int dy = 0; dy < SCALE; ++dy)
                for (int dx = 0; dx < SCALE; ++dx)
                    icon.setPixelColor(x * SCALE + dx, y * SCALE + dy, c);
        }
    return tintedUnder(icon);
}

}  // namespace wumble
