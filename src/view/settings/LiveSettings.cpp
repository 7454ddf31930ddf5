#include "view/settings/LiveSettings.h"

#include "view/speech/Phrases.h"

namespace wumble {

void loadSettings(SettingsStore& store, ViewState& s)
{
    // Defaults only, until the settings store reads the real keys.
    (void)store;
    s.PHRASES = DEFAULT_PHRASES();
    s.CAT_NAME = QStringLiteral("wumble");
    s.ICS_URL.clear();
    s.SMART_ON = true;
}

}  // namespace wumble
