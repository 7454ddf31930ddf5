// SPDX-License-Identifier: MIT
#include "view/editor/Editor.h"

#include "view/speech/Phrases.h"
#include "view/stage/Text.h"

namespace wumble {

// Converts between the live settings and the editor's text: fieldsFromLive() joins the phrases
// with LF, and applyEdits() splits and trims them again, putting defaults where nothing is left.
// Storing and redrawing are left to the caller.
QStringList splitVoiceLines(QStringView text)
{
    QStringList out;
    qsizetype start = 0;
    const qsizetype n = text.size();
    auto take = [&](qsizetype end) {
        QString line = trimText(text.sliced(start, end - start));
        if (!line.isEmpty())
            out.append(std::move(line));
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\n' && c != u'\r')
            continue;
        take(i);
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;  // CR LF is one break
        start = i + 1;
    }
    // The last line may have no break after it; if the text ends in one, this piece is empty and
    // dropped.
    take(n);
    return out;
}

EditorFields fieldsFromLive(const ViewState& s)
{
    return {s.PHRASES.join(QLatin1Char('\n')), s.CAT_NAME, s.ICS_URL, s.SMART_ON, false};
}

bool calendarUrlReadable(QStringView url)
{
    // Nothing is trimmed here, so a leading space makes an address unreadable; callers trim first.
    return url.isEmpty() || url.startsWith(u"https://");
}

void applyEdits(ViewState& s, const EditorFields& f)
{
    const QStringList lines = splitVoiceLines(f.lines);
    s.PHRASES = lines.isEmpty() ? DEFAULT_PHRASES() : lines;
    const QString name = trimText(f.name);
    s.CAT_NAME = name.isEmpty() ? DEFAULT_CAT_NAME.toString() : name;
    // icsUrlEdited is not looked at: the field's URL replaces the live one either way.
    s.ICS_URL = trimText(f.icsUrl);
    s.SMART_ON = f.smartOn;
}

void resetLive(ViewState& s)
{
    s.PHRASES = DEFAULT_PHRASES();
    s.CAT_NAME = DEFAULT_CAT_NAME.toString();
    s.ICS_URL.clear();
    s.nextEvents.clear();
    s.SMART_ON = true;
}

}  // namespace wumble
