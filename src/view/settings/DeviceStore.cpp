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
        return readSecret(key);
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

void DeviceStore::write(const QString& key, const QString& value, Stored done)
{
    if (isSecret(key)) {
        setSecret(key, value, std::move(done));
        return;
    }
    const bool stored = writeFile(key, value);
    if (done)
        done(stored);
}

void DeviceStore::remove(const QString& key, Stored done)
{
    if (isSecret(key)) {
        setSecret(key, std::nullopt, std::move(done));
        return;
    }
    const bool removed = removeFromFile(key);
    if (done)
        done(removed);
}

void DeviceStore::setSecret(const QString& key, const std::optional<QString>& value, Stored done)
{
    Secret& s = secrets_[key];
    s = {value, true, s.setCount + 1};
    const quint64 count = s.setCount;
    // Until the keyring confirms what was set, its entry is out of date:
    // should the run end first, the marker makes the next start remove the
    // entry rather than read it.
    if (!readFile(staleKey(key)))
        writeFile(staleKey(key), QStringLiteral("1"));
    // The value in the keyring (or only in memory) replaces any plain-text
    // copy: an old one must not come back at the next start.
    const bool cleared = removeFromFile(key);
    // Whether the keyring holds what was set. Only the latest write or
    // removal of the key says what the keyring holds, and takes the marker.
    const auto landed = [this, key, count](const Keyring::ReadResult& r) {
        if (r.status != Keyring::Status::Ok)
            return false;
        return secrets_.value(key).setCount != count || removeFromFile(staleKey(key));
    };
    Keyring::Answer answer = [landed, cleared, done = std::move(done)](const Keyring::ReadResult& r) {
        const bool kept = landed(r);
        if (done)
            done(kept && cleared);
    };
    Keyring::LateAnswer late = [landed](const Keyring::ReadResult& r) { landed(r); };
    if (value)
        keyring_.write(key, *value, std::move(answer), std::move(late));
    else
        keyring_.remove(key, std::move(answer), std::move(late));
}

std::optional<QString> DeviceStore::readSecret(const QString& key)
{
    const auto known = secrets_.constFind(key);
    if (known != secrets_.constEnd())
        return known->value;

    if (readFile(staleKey(key))) {
        // The user replaced or removed this secret while the keyring could
        // not take it: its entry there is out of date and goes first. The
        // setting is absent (a value set then held for that run only).
        setSecret(key, std::nullopt, {});
        return std::nullopt;
    }

    // Until the keyring answers, a plain-text value counts; it also stays
    // when the keyring holds nothing.
    Secret& s = secrets_[key];
    s.value = readFile(key);
    s.known = false;
    const auto answered = [this, key](const Keyring::ReadResult& r) {
        Secret& s = secrets_[key];
        // Written or removed since, or no answer: nothing to apply.
        if (s.known || s.setCount != 0 || r.status == Keyring::Status::Unavailable)
            return;
        s.known = true;
        if (r.status == Keyring::Status::Ok)
            s.value = r.value;
        if (lateContext_ && lateValue_)
            lateValue_(key, s.value);
    };
    keyring_.read(key, answered, answered);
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
