#include "view/cat/CatPainter.h"

namespace wumble {

void paintCat(Surface& surface, const ViewState& s, qint64 now)
{
    // The cat itself is not painted yet.
    (void)surface;
    (void)s;
    (void)now;
}

}  // namespace wumble
