// SPDX-License-Identifier: MIT
#include "view/settings/LiveSettings.h"

#include "view/speech/Phrases.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <memory>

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

void loadSettings(SettingsStore& store, ViewState& s)
{
    const std::optional<QString> phrases = store.read(KEY_PHRASES);
    const std::optional<QString> catName = store.read(KEY_CAT_NAME);
    const std::optional<QString> icsUrl = store.read(KEY_ICS_URL);
    const std::optional<QString> smartOff = store.read(KEY_SMART_OFF);

    s.PHRASES = parsePhrases(phrases);
    // Taken as stored: not trimmed, not shortened.
    s.CAT_NAME = catName && !catName->isEmpty() ? *catName : DEFAULT_CAT_NAME.toString();
    s.ICS_URL = icsUrl.value_or(QString());
    s.SMART_ON = smartOff != QStringLiteral("1");
}

namespace {

// Gathers the answers of several writes and removals into one: `done` hears,
// once the last has answered, whether all of them were stored.
class Gather {
public:
    explicit Gather(SettingsStore::Stored done)
        : state_(std::make_shared<State>())
    {
        state_->done = std::move(done);
    }
    // The answer of one more part.
    SettingsStore::Stored part()
    {
        ++state_->waiting;
        return [state = state_](bool stored) { state->answer(stored); };
    }
    // Every part has been asked for.
    void close() { state_->answer(true); }

private:
    struct State {
        int waiting = 1;  // the parts, and close()
        bool stored = true;
        SettingsStore::Stored done;
        void answer(bool partStored)
        {
            stored = stored && partStored;
            if (--waiting == 0 && done)
                done(stored);
        }
    };
    std::shared_ptr<State> state_;
};

}  // namespace

void saveSettings(SettingsStore& store, const QStringList& phrases, const QString& catName,
                  const std::optional<QString>& icsUrl, bool smartOn, SettingsStore::Stored done)
{
    Gather all(std::move(done));
    store.write(KEY_PHRASES, phrasesJson(phrases), all.part());
    store.write(KEY_CAT_NAME, catName, all.part());
    if (icsUrl)
        store.write(KEY_ICS_URL, *icsUrl, all.part());
    if (smartOn)
        store.remove(KEY_SMART_OFF, all.part());
    else
        store.write(KEY_SMART_OFF, QStringLiteral("1"), all.part());
    all.close();
}

void resetSettings(SettingsStore& store, SettingsStore::Stored done)
{
    Gather all(std::move(done));
    store.remove(KEY_PHRASES, all.part());
    store.remove(KEY_CAT_NAME, all.part());
    store.remove(KEY_ICS_URL, all.part());
    store.remove(KEY_SMART_OFF, all.part());
    all.close();
}

}  // namespace wumble
