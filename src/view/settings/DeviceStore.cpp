// SPDX-License-Identifier: MIT
#include "view/settings/DeviceStore.h"

#include <QByteArray>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <QVariant>

namespace wumble {

namespace {

// QSettings reads "/" and "\" in a key as group separators. Percent-encoding
// every character but letters, digits and "-._~" keeps any key one flat key;
// the keys this program uses ("catName", "fact-3-7") come out unchanged.
QString fileKey(const QString& key)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(key));
}

// A value that is not well-formed UTF-16 (a lone surrogate, say from a text
// cut between the halves of a pair) would lose characters in the UTF-8 file;
// such values are stored as their UTF-16 code units, marked as such. QSettings
// writes every other string so that it reads back the same: commas, quotes,
// a leading "@", line breaks and surrounding spaces included.
const QByteArray UTF16_MARK = QByteArrayLiteral("wumble-utf16le:");

QVariant fileValue(const QString& value)
{
    if (QStringView(value).isValidUtf16())
        return value;
    QByteArray units = UTF16_MARK;
    for (const QChar c : value) {
        units.append(char(c.unicode() & 0xff));
        units.append(char(c.unicode() >> 8));
    }
    return units;
}

QString valueFromFile(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        if (!bytes.startsWith(UTF16_MARK))
            return QString::fromUtf8(bytes);
        const QByteArray units = bytes.mid(UTF16_MARK.size());
        QString s;
        for (qsizetype i = 0; i + 1 < units.size(); i += 2)
            s.append(QChar(char16_t(quint8(units[i]) | (quint8(units[i + 1]) << 8))));
        return s;
    }
    case QMetaType::QStringList:
        // Only a hand-edited line with bare commas reads back as a list.
        return v.toStringList().join(QLatin1Char(','));
    default:
        return v.toString();
    }
}

// The marker in the file that a secret's keyring entry is out of date.
QString staleKey(const QString& key)
{
    return QStringLiteral("keyringOutdated-") + key;
}

}  // namespace

DeviceStore::DeviceStore(QString iniPath, QString keyringService, int keyringTimeoutMs)
    : path_(std::move(iniPath))
    , keyring_(std::move(keyringService), keyringTimeoutMs)
{
}

QString DeviceStore::defaultPath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return {};
    return config + QStringLiteral("/wumble/settings.ini");
}

bool DeviceStore::isSecret(const QString& key)
{
    return key == QLatin1String("icsUrl");
}

bool DeviceStore::secretsPersist() const
{
    return keyring_.usable();
}

std::optional<QString> DeviceStore::read(const QString& key)
{
    if (isSecret(key))
        return readSecret(key, true);
    return readFile(key);
}

std::optional<QString> DeviceStore::readSoon(const QString& key)
{
    if (isSecret(key))
        return readSecret(key, false);
    return readFile(key);
}

bool DeviceStore::knows(const QString& key) const
{
    const auto it = secrets_.constFind(key);
    return it == secrets_.constEnd() || it->known;
}

void DeviceStore::onLateValue(QObject* context, LateValue changed)
{
    lateContext_ = context;
    lateValue_ = std::move(changed);
}

bool DeviceStore::write(const QString& key, const QString& value)
{
    if (!isSecret(key))
        return writeFile(key, value);
    Secret& s = secrets_[key];
    s = {value, true, s.setCount + 1};
    const bool kept = keyring_.write(key, value, lateWrite(key)) == Keyring::Status::Ok;
    // The value in the keyring (or only in memory) replaces any plain-text
    // copy: an old one must not come back at the next start.
    const bool cleared = removeFromFile(key);
    return settle(key, kept) && kept && cleared;
}

bool DeviceStore::remove(const QString& key)
{
    if (!isSecret(key))
        return removeFromFile(key);
    Secret& s = secrets_[key];
    s = {std::nullopt, true, s.setCount + 1};
    const bool removed = keyring_.remove(key, lateWrite(key)) == Keyring::Status::Ok;
    const bool cleared = removeFromFile(key);
    return settle(key, removed) && removed && cleared;
}

bool DeviceStore::settle(const QString& key, bool keyringHasIt)
{
    // The keyring's entry is out of date until it holds what was set last:
    // the marker makes the next start remove it rather than read it.
    return keyringHasIt ? removeFromFile(staleKey(key)) : writeFile(staleKey(key), QStringLiteral("1"));
}

Keyring::LateAnswer DeviceStore::lateWrite(const QString& key)
{
    const quint64 count = secrets_.value(key).setCount;
    return [this, key, count](const Keyring::ReadResult& r) {
        // Only the latest write or removal says what the keyring holds.
        if (secrets_.value(key).setCount == count && r.status == Keyring::Status::Ok)
            settle(key, true);
    };
}

std::optional<QString> DeviceStore::readSecret(const QString& key, bool wait)
{
    const auto known = secrets_.constFind(key);
    if (known != secrets_.constEnd())
        return known->value;

    if (readFile(staleKey(key))) {
        // The user replaced or removed this secret while the keyring could
        // not take it: its entry there is out of date and goes first. The
        // setting is absent (a value set then held for that run only).
        Secret& s = secrets_[key];
        s = {std::nullopt, true, s.setCount + 1};
        if (keyring_.remove(key, lateWrite(key)) == Keyring::Status::Ok)
            settle(key, true);
        return std::nullopt;
    }

    const Keyring::ReadResult r = keyring_.read(key, [this, key](const Keyring::ReadResult& late) {
        Secret& s = secrets_[key];
        // Written or removed since, or still no answer: nothing to apply.
        if (s.known || s.setCount != 0 || late.status == Keyring::Status::Unavailable)
            return;
        s.known = true;
        if (late.status == Keyring::Status::Ok)
            s.value = late.value;
        if (lateContext_ && lateValue_)
            lateValue_(key, s.value);
    }, wait);
    // Nothing in the keyring, or no keyring: a plain-text value still counts.
    Secret& s = secrets_[key];
    s.value = r.status == Keyring::Status::Ok ? std::optional<QString>(r.value) : readFile(key);
    s.known = r.status != Keyring::Status::Unavailable;
    return s.value;
}

std::optional<QString> DeviceStore::readFile(const QString& key) const
{
    // A fresh QSettings for each call: its status is sticky, and the parsed
    // file is cached by Qt, so this costs no extra reading.
    const QSettings s(path_, QSettings::IniFormat);
    const QVariant v = s.value(fileKey(key));
    if (!v.isValid())
        return std::nullopt;
    return valueFromFile(v);
}

bool DeviceStore::writeFile(const QString& key, const QString& value)
{
    QSettings s(path_, QSettings::IniFormat);
    if (!s.isWritable())
        return false;
    s.setValue(fileKey(key), fileValue(value));
    s.sync();
    // A FormatError only says that some other line of the file could not be
    // parsed; the write itself went through.
    return s.status() != QSettings::AccessError;
}

bool DeviceStore::removeFromFile(const QString& key)
{
    QSettings s(path_, QSettings::IniFormat);
    const QString k = fileKey(key);
    if (!s.contains(k))
        return true;
    if (!s.isWritable())
        return false;
    s.remove(k);
    s.sync();
    return s.status() != QSettings::AccessError;
}

std::unique_ptr<SettingsStore> openUserSettings()
{
    const QString path = DeviceStore::defaultPath();
    if (!path.isEmpty())
        return std::make_unique<DeviceStore>(path);
    auto memory = std::make_unique<MemoryStore>();
    memory->persistSecrets = false;
    return memory;
}

}  // namespace wumble
