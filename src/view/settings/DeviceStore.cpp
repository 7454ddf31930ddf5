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

bool DeviceStore::write(const QString& key, const QString& value)
{
    if (!isSecret(key))
        return writeFile(key, value);
    secrets_.insert(key, value);
    const bool kept = keyring_.write(key, value) == Keyring::Status::Ok;
    // The value in the keyring (or only in memory) replaces any plain-text
    // copy: an old one must not come back at the next start.
    const bool cleared = removeFromFile(key);
    return kept && cleared;
}

bool DeviceStore::remove(const QString& key)
{
    if (!isSecret(key))
        return removeFromFile(key);
    secrets_.insert(key, std::nullopt);
    const bool removed = keyring_.remove(key) == Keyring::Status::Ok;
    const bool cleared = removeFromFile(key);
    return removed && cleared;
}

std::optional<QString> DeviceStore::readSecret(const QString& key)
{
    const auto known = secrets_.constFind(key);
    if (known != secrets_.constEnd())
        return *known;
    const Keyring::ReadResult r = keyring_.read(key);
    // Nothing in the keyring, or no keyring: a plain-text value still counts.
    const std::optional<QString> value = r.status == Keyring::Status::Ok ? std::optional<QString>(r.value)
                                                                          : readFile(key);
    secrets_.insert(key, value);
    return value;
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
