// SPDX-License-Identifier: MIT
#pragma once
// The settings store of a user on this device: plain keys in an INI file,
// secret keys ("icsUrl") in the operating system's keyring.
//
// Every write and remove is flushed to disk before it returns, so a saved
// setting survives a crash right after. Values round-trip exactly, whatever
// characters they hold.
//
// A secret is never written to the file. One found there in plain text (left
// by hand or by an older build) is still read; the next write or removal of
// that key takes it out of the file. Without a usable keyring a written secret
// is kept in memory for this run only, and secretsPersist() says so.
//
// A secret the keyring has not confirmed replacing or removing (it is locked,
// missing or slow, or the run ended first) must not come back from it later:
// from the moment the secret is set until the keyring confirms it, the file
// holds a marker, not the secret, and a start that finds the marker first
// removes the keyring's stale entry. A keyring's answer to a read is applied
// whenever it comes, unless the key was written or removed since.

#include "view/settings/Keyring.h"
#include "view/settings/SettingsStore.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace wumble {

class DeviceStore final : public SettingsStore {
public:
    // `iniPath`: the settings file (created on the first write, with its
    // folder). `keyringService`: the name the secrets are filed under.
    explicit DeviceStore(QString iniPath, QString keyringService = QStringLiteral("wumble"),
                         int keyringTimeoutMs = Keyring::DEFAULT_TIMEOUT_MS);

    // The user's settings file: <config>/wumble/settings.ini, or empty when
    // the system names no configuration folder.
    static QString defaultPath();

    std::optional<QString> read(const QString& key) override;
    void write(const QString& key, const QString& value, Stored done = {}) override;
    void remove(const QString& key, Stored done = {}) override;
    bool secretsPersist() const override;
    bool knows(const QString& key) const override;
    void onLateValue(QObject* context, LateValue changed) override;
    void hold() override { keyring_.hold(); }
    void release() override { keyring_.release(); }
    void finish(std::function<void()> done) override { keyring_.finish(std::move(done)); }

    const QString& path() const { return path_; }

    static bool isSecret(const QString& key);

private:
    std::optional<QString> readFile(const QString& key) const;
    bool writeFile(const QString& key, const QString& value);
    bool removeFromFile(const QString& key);
    std::optional<QString> readSecret(const QString& key);
    // Writes (a value) or removes (none) a secret in the keyring.
    void setSecret(const QString& key, const std::optional<QString>& value, Stored done);

    struct Secret {
        std::optional<QString> value;
        bool known = true;     // false: the keyring has not answered the read
        quint64 setCount = 0;  // writes and removals of the key in this run
    };

    QString path_;
    Keyring keyring_;
    // Each secret as this run knows it, once read or written: what later
    // reads give, also when the keyring could not keep it.
    QHash<QString, Secret> secrets_;
    QPointer<QObject> lateContext_;
    LateValue lateValue_;
};

// The store the program uses: the user's DeviceStore, or a store in memory
// when there is no configuration folder to keep settings in.
std::unique_ptr<SettingsStore> openUserSettings();

}  // namespace wumble
