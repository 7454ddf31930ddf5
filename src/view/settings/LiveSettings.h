#pragma once

#include "view/settings/SettingsStore.h"
#include "view/stage/ViewState.h"

namespace wumble {

// The start-up read of the four settings into PHRASES, CAT_NAME, ICS_URL and
// SMART_ON, with their defaults.
void loadSettings(SettingsStore& store, ViewState& s);

}  // namespace wumble
