#pragma once
// The cat layer of the redraw: shadow, body, pupils, happy eyes and blush,
// hearts and nameplate, painted over the scene.

#include "view/stage/Surface.h"
#include "view/stage/ViewState.h"

namespace wumble {

void paintCat(Surface& surface, const ViewState& s, qint64 now);

}  // namespace wumble
