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
    // Whether a write or removal was stored. Called once on the main thread:
    // for a plain key before the call returns, for a secret once the keyring
    // has answered or its guard has given up on it.
    using Stored = std::function<void(bool stored)>;

    virtual ~SettingsStore() = default;
    // Never waits: a secret the keyring has not given yet reads as what is
    // at hand (a plain-text copy, or nothing), knows(key) is false, and the
    // keyring's answer comes later through onLateValue.
    virtual std::optional<QString> read(const QString& key) = 0;
    virtual void write(const QString& key, const QString& value, Stored done = {}) = 0;
    virtual void remove(const QString& key, Stored done = {}) = 0;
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

    // While held, the slow place (the keyring) is left alone: what is asked
    // of it is asked on release(), and answered from then. The program holds
    // its store until its first picture is on the screen. Both may be called
    // again.
    virtual void hold() {}
    virtual void release() {}

    // Calls `done` once what was asked of the slow place has been answered,
    // or once its guard time has passed, whichever comes first; at once when
    // nothing is outstanding. For the end of a run: a write the keyring
    // confirms meanwhile is known as stored before the program ends.
    virtual void finish(std::function<void()> done)
    {
        if (done)
            done();
    }

    // A stored value that the slow place gave after it was read. The store
    // calls `changed` with the key and its value (absent: none) on the main
    // thread while `context` lives; one listener at a time.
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
    void write(const QString& key, const QString& value, Stored done = {}) override
    {
        values.insert(key, value);
        if (done)
            done(true);
    }
    void remove(const QString& key, Stored done = {}) override
    {
        values.remove(key);
        if (done)
            done(true);
    }
    bool secretsPersist() const override { return persistSecrets; }

    QHash<QString, QString> values;
    bool persistSecrets = true;  // what secretsPersist() answers
};

}  // namespace wumble
