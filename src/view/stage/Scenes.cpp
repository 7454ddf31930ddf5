// Placeholder scene painters: a plain fill until the scenes are painted.
#include "view/stage/Stage.h"

namespace wumble {

void room(Surface& s, qint64, int) { px(s, 0, 0, 160, 120, C("#3a2d26")); }
void night(Surface& s, qint64, int) { px(s, 0, 0, 160, 120, C("#3a2d26")); }
void meadow(Surface& s, qint64, int) { px(s, 0, 0, 160, 120, C("#3a2d26")); }

}  // namespace wumble
