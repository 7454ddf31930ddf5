// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>

namespace wumble {

// The nearest integer, halves toward positive infinity: 2.5 -> 3, -2.5 -> -2,
// -0.5 -> 0. Comparing the exact fraction v - floor(v) avoids the error of
// floor(v + 0.5), which rounds 0.49999999999999994 up to 1.
inline double roundHalfUp(double v)
{
    const double f = std::floor(v);
    return v - f >= 0.5 ? f + 1 : f;
}

}  // namespace wumble
