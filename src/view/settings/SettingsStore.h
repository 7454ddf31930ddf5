#pragma once
// A per-user store of string keys and values.

#include <QHash>
#include <QString>

#include <optional>

namespace wumble {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::optional<QString> read(const QString& key) = 0;
    // Returns false when the value could not be stored.
    virtual bool write(const QString& key, const QString& value) = 0;
    virtual bool remove(const QString& key) = 0;
    // Whether a secret written now ("icsUrl") is remembered after this run.
    // False when the system's keyring cannot be used: the secret is then kept
    // for this run only, never written in the clear.
    virtual bool secretsPersist() const { return true; }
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
