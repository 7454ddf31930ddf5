// SPDX-License-Identifier: MIT
#pragma once
// A per-user store of string keys and values.

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace wumble {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::optional<QString> read(const QString& key) = 0;
    // Like read(), without waiting for a slow place (the keyring): a value
    // not at hand yet comes later through onLateValue, and knows(key) is
    // false until then.
    virtual std::optional<QString> readSoon(const QString& key) { return read(key); }
    // Returns false when the value could not be stored.
    virtual bool write(const QString& key, const QString& value) = 0;
    virtual bool remove(const QString& key) = 0;
    // Whether a secret written now ("icsUrl") is remembered after this run.
    // False when the system's keyring cannot be used: the secret is then kept
    // for this run only, never written in the clear.
    virtual bool secretsPersist() const { return true; }

    // Whether read(key) gave what is stored. False while the place the key
    // lives (the keyring) has not answered: the stored value is then still
    // there, unknown, and must not be overwritten on a guess.
    virtual bool knows(const QString& key) const
    {
        Q_UNUSED(key);
        return true;
    }

    // While held, readSoon() leaves the slow place (the keyring) alone: what
    // it would ask there is asked on release(), and the answer comes as a
    // late value, as it does for a slow answer. The program holds its store
    // until its first picture is on the screen. Both may be called again.
    virtual void hold() {}
    virtual void release() {}

    // A stored value that could not be read in time and came in later. The
    // store calls `changed` with the key and its value (absent: none) on the
    // main thread while `context` lives; one listener at a time.
    using LateValue = std::function<void(const QString& key, const std::optional<QString>& value)>;
    virtual void onLateValue(QObject* context, LateValue changed)
    {
        Q_UNUSED(context);
        Q_UNUSED(changed);
    }
};

// A store in memory, for tests and for running without a settings location.
class MemoryStore final : public SettingsStore {
public:
    std::optional<QString> read(const QString& key) override
    {
        const auto it = values.constFind(key);
        if (it == values.constEnd())
            return std::nullopt;
        return *it;
    }
    bool write(const QString& key, const QString& value) override
    {
        values.insert(key, value);
        return true;
    }
    bool remove(const QString& key) override
    {
        values.remove(key);
        return true;
    }
    bool secretsPersist() const override { return persistSecrets; }

    QHash<QString, QString> values;
    bool persistSecrets = true;  // what secretsPersist() answers
};

}  // namespace wumble
