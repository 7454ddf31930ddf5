#include "view/cat/CatIcon.h"

#include <QColor>

namespace wumble {

QImage catIcon(int size)
{
    // A plain ginger square until the sprites exist.
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int y = 6; y < 28; ++y)
        for (int x = 6; x < 26; ++x)
            img.setPixelColor(x, y, QColor(0xe6, 0x9a, 0x52));
    return size == 32 ? img : img.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace wumble
