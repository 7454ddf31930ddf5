// SPDX-License-Identifier: MIT
#pragma once
// The voice-line editor's logic over the live settings: what its fields show,
// and what save and reset make of them. The widgets are EditorPanel's; the
// order of the steps, with the store writes and the redraw, is PetCore's.

#include "view/stage/ViewState.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace wumble {

// The editor's working copy of the four settings.
struct EditorFields {
    QString lines;  // the voice lines, one per line
    QString name;
    QString icsUrl;
    bool smartOn = true;
    // Whether the user changed the calendar field since it was filled. An
    // unchanged field keeps the live URL, which may have come in since.
    bool icsUrlEdited = true;
    bool operator==(const EditorFields&) const = default;
};

inline constexpr qint64 SAVE_BUBBLE_MS = 2500;

// What the cat says after a save or reset that could not be stored: the
// edits hold until the program closes.
inline constexpr QStringView NOT_STORED_LINE = u"couldn't save that. it holds until i close.";
// What it says after a save whose calendar address is not an https one.
inline constexpr QStringView HTTPS_ONLY_LINE = u"saved. i only read calendars at https:// addresses.";
// The calendar field's note on such an address.
inline constexpr QStringView HTTPS_ONLY_TIP = u"only https:// addresses are read";

// Whether a calendar address is one the calendar refresh reads: empty (no
// calendar) or starting with "https://".
bool calendarUrlReadable(QStringView url);

// The lines of a text (a line break is LF, CR LF or CR), each trimmed, the
// empty ones dropped; the rest in order, duplicates kept.
QStringList splitVoiceLines(QStringView text);

// The fields for the live settings: PHRASES one per line (no break after the
// last), CAT_NAME, ICS_URL and SMART_ON.
EditorFields fieldsFromLive(const ViewState& s);

// Save's effect on the live settings: PHRASES from the lines (DEFAULT_PHRASES
// when none is left), CAT_NAME the trimmed name ("wumble" when empty),
// ICS_URL the trimmed URL (possibly empty), SMART_ON the switch.
void applyEdits(ViewState& s, const EditorFields& f);

// Reset's effect on the live settings: the defaults, and no calendar events.
void resetLive(ViewState& s);

}  // namespace wumble
