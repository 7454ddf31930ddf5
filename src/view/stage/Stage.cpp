// SPDX-License-Identifier: MIT
#include "view/stage/Stage.h"

namespace wumble {

void tickStep(ViewState& s, Random& rng)
{
    s.tick += 1;
    s.frame = int(s.tick % 2);
    if (s.blink == 1)
        s.blink = 0;  // a blink lasts one tick, and ending it draws nothing
    else
        s.blink = rng.next() < 0.15 ? 1 : 0;
}

}  // namespace wumble
