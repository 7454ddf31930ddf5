// SPDX-License-Identifier: MIT
#include "view/cat/CatIcon.h"

#include "view/cat/Sprites.h"

#include <QColor>

namespace wumble {

QImage catIcon(int size)
{
    // The seated "classic" cat in its base colours, one image pixel per symbol.
    const Sprite& sprite = catSprite(0, FRAME_IDLE_A);
    QImage img(SPRITE_SIZE, SPRITE_SIZE, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int y = 0; y < SPRITE_SIZE; ++y)
        for (int x = 0; x < SPRITE_SIZE; ++x)
            if (const auto c = baseColor(sprite.at(x, y)))
                img.setPixelColor(x, y, QColor(c->r, c->g, c->b));
    if (size == SPRITE_SIZE)
        return img;
    // Nearest-neighbour keeps the pixel art crisp at every size.
    return img.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace wumble
