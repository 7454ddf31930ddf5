// SPDX-License-Identifier: MIT
#pragma once
// The looks the tool columns and key b choose: design, fur, scene and
// weather. None of them is stored; each run starts from the first of each.

#include "view/stage/ViewState.h"

#include <QKeyEvent>

namespace wumble {

// The view-state field a swatch sets.
enum class LookField { Design, Cat, Bg, Weather };

inline constexpr int SCENE_COUNT = 3;    // room, night, meadow
inline constexpr int WEATHER_COUNT = 4;  // sunny, cloudy, rainy, sunshower

// Sets `field` to `index` (the caller redraws).
void chooseLook(ViewState& s, LookField field, int index);

// Key b: the next scene, wrapping after the last.
void stepScene(ViewState& s);

// Whether a key press types the lowercase letter b, whatever modifiers are
// held: Shift or Caps Lock make it a capital and it does not count.
// `capsLock` is the Caps Lock state where the platform reports it.
bool typesLowercaseB(int key, const QString& text, Qt::KeyboardModifiers mods, bool capsLock);
bool typesLowercaseB(const QKeyEvent& e);

}  // namespace wumble
