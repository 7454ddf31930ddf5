// SPDX-License-Identifier: MIT
#pragma once
// The four settings between the store and the live values PHRASES, CAT_NAME,
// ICS_URL and SMART_ON: the start-up read with its defaults, and the writes
// that save and reset in the editor make.

#include "view/settings/SettingsStore.h"
#include "view/stage/ViewState.h"

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <optional>

namespace wumble {

inline constexpr QLatin1String KEY_PHRASES{"phrases"};
inline constexpr QLatin1String KEY_CAT_NAME{"catName"};
inline constexpr QLatin1String KEY_ICS_URL{"icsUrl"};
inline constexpr QLatin1String KEY_SMART_OFF{"smartOff"};

// The start-up read: "phrases", "catName", "icsUrl", "smartOff", in that
// order, into PHRASES, CAT_NAME, ICS_URL and SMART_ON. It does not wait for
// the keyring: a calendar URL it has not given yet comes through the store's
// late values.
void loadSettings(SettingsStore& store, ViewState& s);

// Save: writes all four keys, changed or not: "phrases" as a compact JSON
// array, "catName", "icsUrl" (also when empty), and "smartOff" as "1" when
// smart lines are off or removed when they are on. The caller passes the
// values it has made live; no `icsUrl` leaves that key as it is stored (one
// the store could not read, and the user did not change). `done` hears
// whether every key was stored, once the last has answered (the others are
// written whatever one of them does).
void saveSettings(SettingsStore& store, const QStringList& phrases, const QString& catName,
                  const std::optional<QString>& icsUrl, bool smartOn, SettingsStore::Stored done = {});

// Reset: removes the four keys, so the next start uses the defaults. Day
// facts stay. `done` hears whether every key was removed.
void resetSettings(SettingsStore& store, SettingsStore::Stored done = {});

// The voice lines a stored "phrases" value stands for: the non-empty strings
// of a JSON array, in order; DEFAULT_PHRASES when the value is absent, not a
// JSON array, or leaves no line.
QStringList parsePhrases(const std::optional<QString>& stored);

// The voice lines as compact JSON, ["a","b"].
QString phrasesJson(const QStringList& phrases);

}  // namespace wumble
