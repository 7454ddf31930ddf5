// SPDX-License-Identifier: MIT
#include "view/settings/LiveSettings.h"

#include "view/speech/Phrases.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace wumble {

QStringList parsePhrases(const std::optional<QString>& stored)
{
    if (!stored)
        return DEFAULT_PHRASES();
    // Anything but an array (text that is not JSON, null, an object, a
    // number) leaves no line, as does an array without a non-empty string.
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
    QStringList lines;
    if (doc.isArray()) {
        const QJsonArray array = doc.array();
        for (const QJsonValue& v : array) {
            if (v.isString() && !v.toString().isEmpty())
                lines.append(v.toString());
        }
    }
    return lines.isEmpty() ? DEFAULT_PHRASES() : lines;
}

QString phrasesJson(const QStringList& phrases)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(phrases)).toJson(QJsonDocument::Compact));
}

namespace {
void load(SettingsStore& store, ViewState& s, bool wait)
{
    const std::optional<QString> phrases = store.read(KEY_PHRASES);
    const std::optional<QString> catName = store.read(KEY_CAT_NAME);
    const std::optional<QString> icsUrl = wait ? store.read(KEY_ICS_URL) : store.readSoon(KEY_ICS_URL);
    const std::optional<QString> smartOff = store.read(KEY_SMART_OFF);

    s.PHRASES = parsePhrases(phrases);
    // Taken as stored: not trimmed, not shortened.
    s.CAT_NAME = catName && !catName->isEmpty() ? *catName : QStringLiteral("wumble");
    s.ICS_URL = icsUrl.value_or(QString());
    s.SMART_ON = smartOff != QStringLiteral("1");
}
}  // namespace

void loadSettings(SettingsStore& store, ViewState& s)
{
    load(store, s, true);
}

void loadSettingsSoon(SettingsStore& store, ViewState& s)
{
    load(store, s, false);
}

bool saveSettings(SettingsStore& store, const QStringList& phrases, const QString& catName,
                  const std::optional<QString>& icsUrl, bool smartOn)
{
    bool ok = store.write(KEY_PHRASES, phrasesJson(phrases));
    ok = store.write(KEY_CAT_NAME, catName) && ok;
    if (icsUrl)
        ok = store.write(KEY_ICS_URL, *icsUrl) && ok;
    ok = (smartOn ? store.remove(KEY_SMART_OFF) : store.write(KEY_SMART_OFF, QStringLiteral("1"))) && ok;
    return ok;
}

bool resetSettings(SettingsStore& store)
{
    bool ok = store.remove(KEY_PHRASES);
    ok = store.remove(KEY_CAT_NAME) && ok;
    ok = store.remove(KEY_ICS_URL) && ok;
    ok = store.remove(KEY_SMART_OFF) && ok;
    return ok;
}

}  // namespace wumble
