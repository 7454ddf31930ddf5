// SPDX-License-Identifier: MIT
#pragma once
// What the tool columns show, as data and small images: each swatch's field,
// index, tooltip and 10 by 10 face, and the editor button's face. Built from
// the sprite catalogue, so the design and fur swatches follow its tables.

#include "view/controls/Looks.h"
#include "view/stage/Color.h"

#include "view/stage/QtColor.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

namespace wumble {

inline constexpr int SWATCH_SIZE = 14;  // outside, border included
inline constexpr int SWATCH_BORDER = 2;
inline constexpr Color SWATCH_BORDER_COLOR = C("#fff8ec");
inline constexpr Color SWATCH_TINT = C("rgba(255,248,236,.3)");  // under previews and the editor icon

struct SwatchSpec {
    LookField field;
    int index;
    QString tooltip;
    QImage face;  // the interior, 10 by 10
};

QList<SwatchSpec> designSwatches();   // one per design, "classic", "loaf", "longhair"
QList<SwatchSpec> furSwatches();      // one per fur palette, "ginger cat" ...
QList<SwatchSpec> sceneSwatches();    // "room", "night", "meadow"
QList<SwatchSpec> weatherSwatches();  // "sunny", "cloudy", "rainy", "sunshower"

// Frame 0 of a design, 32 by 32, each painted symbol in its base colour and
// the rest transparent.
QImage designPreview(int design);

// `img` shrunk to `size` by nearest neighbour, sampling each target pixel at
// its centre: for 32 to 10 the source columns and rows 1, 4, 8, 11, 14, 17,
// 20, 24, 27 and 30.
QImage shrinkNearest(const QImage& img, QSize size);

// The editor button's interior, 22 by 10: the speech-bubble icon at twice its
// size over the translucent tint.
inline constexpr QSize EDITOR_BUTTON_SIZE{26, 14};
QImage editorButtonFace();
inline constexpr const char* EDITOR_BUTTON_TOOLTIP = "edit voice lines";


}  // namespace wumble
