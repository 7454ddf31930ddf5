// SPDX-License-Identifier: MIT
#pragma once
// Per-display-frame motion: the hearts step and the fall step.

#include "view/stage/ViewState.h"

namespace wumble {

// Every heart rises by its vy and loses one frame of life; spent hearts go.
void heartsStep(ViewState& s);

// One frame of the fall after a carry; touchdown starts the landing squash.
void fallStep(ViewState& s, qint64 now);

}  // namespace wumble
