// SPDX-License-Identifier: MIT
// The settings store: the start-up read and its defaults, save and reset, the
// settings file, and the calendar URL in a real Secret Service.
//
// Run as it is, this binary only starts itself again in child processes, each
// in an environment it builds, so that no test touches the user's keyring or
// settings:
//   keyring  a private D-Bus session (dbus-run-session) with its own
//            gnome-keyring-daemon, unlocked, and a throwaway HOME;
//   nobus    no D-Bus session at all;
//   stuck    a private D-Bus session whose Secret Service never answers, as
//            one waiting for the user to unlock it does;
//   removal  three starts one after another in one HOME: with the keyring,
//            without D-Bus, with the keyring again.
// In the keyring environment the daemon is also stopped for a while, to
// answer late.
// Every child gets its own temporary HOME (and XDG folders, TMPDIR in it), so
// "nothing is written in the clear" is checked over every file it leaves.

#include "support/FakeBridge.h"
#include "support/FakeTime.h"
#include "view/PetView.h"
#include "view/editor/EditorPanel.h"
#include "view/settings/DeviceStore.h"
#include "view/settings/LiveSettings.h"
#include "view/speech/Phrases.h"
#include "view/speech/SpeechBubble.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <sys/types.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

using namespace wumble;
using namespace wumble::test;

namespace {

constexpr char ENV_MODE[] = "WUMBLE_SETTINGS_TEST_ENV";
constexpr char ENV_CRASH_PATH[] = "WUMBLE_SETTINGS_TEST_CRASH_PATH";
const QString SECRET_SERVICE = QStringLiteral("org.freedesktop.secrets");

// Looks like a calendar's secret address; only characters that the settings
// file writes as they are, so a plain-text copy would show as this text.
const QString SECRET_URL =
    QStringLiteral("https://calendar.example/calendar/ical/cat%40example.org/private-5e1f0c2b9a/basic.ics");

// The keyring daemon of this test process, once started.
qint64 daemonPid = 0;

// Stops the keyring daemon (as a keyring waiting for its unlock prompt, or a
// slow login, does) until the end of the scope.
struct PausedKeyring {
    PausedKeyring() { ::kill(pid_t(daemonPid), SIGSTOP); }
    ~PausedKeyring() { ::kill(pid_t(daemonPid), SIGCONT); }
};

// A store in memory that logs every call and can refuse writes to some keys.
class RecordingStore final : public SettingsStore {
public:
    std::optional<QString> read(const QString& key) override
    {
        log << QStringLiteral("read ") + key;
        return inner.read(key);
    }
    void write(const QString& key, const QString& value, Stored done) override
    {
        log << QStringLiteral("write ") + key + QLatin1Char('=') + value;
        if (!refused.contains(key))
            inner.write(key, value);
        if (done)
            done(!refused.contains(key));
    }
    void remove(const QString& key, Stored done) override
    {
        log << QStringLiteral("remove ") + key;
        if (!refused.contains(key))
            inner.remove(key);
        if (done)
            done(!refused.contains(key));
    }

    MemoryStore inner;
    QStringList log;
    QStringList refused;
};

// Files under `dir` whose bytes contain `needle`.
QStringList filesContaining(const QString& dir, const QByteArray& needle)
{
    QStringList found;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle))
            found << f.fileName();
    }
    return found;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A folder for one test's settings file, inside the throwaway HOME.
struct SettingsDir {
    QTemporaryDir dir{QDir::homePath() + QStringLiteral("/settings-XXXXXX")};
    QString ini() const { return dir.path() + QStringLiteral("/wumble/settings.ini"); }
};

// Waits until the store has finished with the keyring (or given up on it).
void finished(SettingsStore& store)
{
    bool done = false;
    store.finish([&done] { done = true; });
    if (!QTest::qWaitFor([&done] { return done; }, 60000))
        qWarning("no answer within a minute");
}

// The start-up read, then what it reads once the keyring has answered (or
// its guard has given up on it).
ViewState loaded(SettingsStore& store)
{
    ViewState s;
    loadSettings(store, s);
    finished(store);
    loadSettings(store, s);
    return s;
}

std::optional<QString> settledRead(SettingsStore& store, const QString& key)
{
    store.read(key);
    finished(store);
    return store.read(key);
}

// Waits for a call's answer: whether it was stored.
bool answered(const std::function<void(SettingsStore::Stored)>& call)
{
    std::optional<bool> stored;
    call([&stored](bool ok) { stored = ok; });
    if (!QTest::qWaitFor([&stored] { return stored.has_value(); }, 60000))
        qWarning("no answer within a minute");
    return stored.value_or(false);
}

bool written(SettingsStore& store, const QString& key, const QString& value)
{
    return answered([&](SettingsStore::Stored done) { store.write(key, value, std::move(done)); });
}

bool removed(SettingsStore& store, const QString& key)
{
    return answered([&](SettingsStore::Stored done) { store.remove(key, std::move(done)); });
}

bool saved(SettingsStore& store, const QStringList& phrases, const QString& catName,
           const std::optional<QString>& icsUrl, bool smartOn)
{
    return answered([&](SettingsStore::Stored done) {
        saveSettings(store, phrases, catName, icsUrl, smartOn, std::move(done));
    });
}

bool wasReset(SettingsStore& store)
{
    return answered([&](SettingsStore::Stored done) { resetSettings(store, std::move(done)); });
}

// The keyring itself, past the store, and its answer.
Keyring::ReadResult fromKeyring(const std::function<void(Keyring&, Keyring::Answer)>& call)
{
    Keyring keyring(QStringLiteral("wumble"));
    std::optional<Keyring::ReadResult> result;
    call(keyring, [&result](const Keyring::ReadResult& r) { result = r; });
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, 60000))
        qWarning("no answer within a minute");
    return result.value_or(Keyring::ReadResult{});
}

Keyring::Status keyringRemove(const QString& key)
{
    return fromKeyring([&](Keyring& k, Keyring::Answer a) { k.remove(key, std::move(a)); }).status;
}

Keyring::ReadResult keyringRead(const QString& key)
{
    return fromKeyring([&](Keyring& k, Keyring::Answer a) { k.read(key, std::move(a)); });
}

}  // namespace

// ---------------------------------------------------------------------------
// The four settings over a store in memory.

class TstLiveSettings : public QObject {
    Q_OBJECT
private slots:
    void startUpRead_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QStringList>("phrases");
        QTest::addColumn<QString>("catName");
        QTest::addColumn<QString>("icsUrl");
        QTest::addColumn<bool>("smartOn");

        const QStringList D = DEFAULT_PHRASES();
        const QString W = QStringLiteral("wumble");
        auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
        row("first start, empty store") << QVariantMap{} << D << W << QString() << true;
        row("all four set") << QVariantMap{{"phrases", "[\"hi\",\"bye\"]"},
                                           {"catName", "Tom"},
                                           {"icsUrl", "https://c.example/x.ics"},
                                           {"smartOff", "1"}}
                            << QStringList{"hi", "bye"} << "Tom" << "https://c.example/x.ics" << false;
        row("smartOff 0") << QVariantMap{{"smartOff", "0"}} << D << W << QString() << true;
        row("smartOff true") << QVariantMap{{"smartOff", "true"}} << D << W << QString() << true;
        row("smartOff empty") << QVariantMap{{"smartOff", ""}} << D << W << QString() << true;
        row("smartOff 1 with a space") << QVariantMap{{"smartOff", "1 "}} << D << W << QString() << true;
        row("catName empty") << QVariantMap{{"catName", ""}} << D << W << QString() << true;
        row("catName with spaces kept") << QVariantMap{{"catName", "  Mr Tom  "}} << D << "  Mr Tom  "
                                        << QString() << true;
        row("catName longer than 16 kept") << QVariantMap{{"catName", "abcdefghijklmnopqrst"}} << D
                                           << "abcdefghijklmnopqrst" << QString() << true;
        row("icsUrl empty") << QVariantMap{{"icsUrl", ""}} << D << W << QString() << true;
        row("phrases empty text") << QVariantMap{{"phrases", ""}} << D << W << QString() << true;
        row("phrases null") << QVariantMap{{"phrases", "null"}} << D << W << QString() << true;
        row("phrases []") << QVariantMap{{"phrases", "[]"}} << D << W << QString() << true;
        row("phrases {}") << QVariantMap{{"phrases", "{}"}} << D << W << QString() << true;
        row("phrases not json") << QVariantMap{{"phrases", "not json"}} << D << W << QString() << true;
        row("phrases a JSON string") << QVariantMap{{"phrases", "\"mew\""}} << D << W << QString() << true;
        row("phrases cut short") << QVariantMap{{"phrases", "[\"a\",\"b\""}} << D << W << QString() << true;
        row("phrases only empty strings") << QVariantMap{{"phrases", "[\"\",\"\"]"}} << D << W << QString()
                                          << true;
        row("phrases mixed entries") << QVariantMap{{"phrases", "[\"a\",\"\",3,\"b\",null,[\"c\"],{\"d\":1},\"a\"]"}}
                                     << QStringList{"a", "b", "a"} << W << QString() << true;
        row("phrases with commas, quotes, escapes")
            << QVariantMap{{"phrases", "[\"hi, you\",\"say \\\"mew\\\"\",\"back\\\\slash\",\"caf\\u00e9 🐱\",\" \"]"}}
            << QStringList{"hi, you", "say \"mew\"", "back\\slash", QString::fromUtf8("café 🐱"), " "} << W
            << QString() << true;
    }

    void startUpRead()
    {
        QFETCH(QVariantMap, stored);
        MemoryStore store;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            store.values.insert(it.key(), it.value().toString());
        const ViewState s = loaded(store);
        QTEST(s.PHRASES, "phrases");
        QTEST(s.CAT_NAME, "catName");
        QTEST(s.ICS_URL, "icsUrl");
        QTEST(s.SMART_ON, "smartOn");
    }

    void startUpReadsEachKeyOnceInOrder()
    {
        RecordingStore store;
        ViewState s;
        loadSettings(store, s);
        QCOMPARE(store.log, (QStringList{"read phrases", "read catName", "read icsUrl", "read smartOff"}));
    }

    void saveWritesAllFourKeys()
    {
        RecordingStore store;
        const QStringList lines{"hi, you", "say \"mew\"", QString::fromUtf8("café")};
        QVERIFY(saved(store, lines, "Tom", "", false));
        QCOMPARE(store.log, (QStringList{QString::fromUtf8("write phrases=[\"hi, you\",\"say \\\"mew\\\"\",\"café\"]"),
                                         "write catName=Tom", "write icsUrl=", "write smartOff=1"}));
        // An empty URL is stored, not removed.
        QCOMPARE(store.inner.read("icsUrl"), std::optional<QString>(QString("")));

        store.log.clear();
        QVERIFY(saved(store, lines, "Tom", "https://c.example/x.ics", true));
        QCOMPARE(store.log.last(), QStringLiteral("remove smartOff"));

        const ViewState s = loaded(store);
        QCOMPARE(s.PHRASES, lines);
        QCOMPARE(s.CAT_NAME, QStringLiteral("Tom"));
        QCOMPARE(s.ICS_URL, QStringLiteral("https://c.example/x.ics"));
        QCOMPARE(s.SMART_ON, true);
    }

    void saveReportsARefusedKeyAndWritesTheOthers()
    {
        RecordingStore store;
        store.refused << "icsUrl";
        QVERIFY(!saved(store, {"a"}, "Tom", "https://c.example/x.ics", false));
        QCOMPARE(store.inner.read("catName"), std::optional<QString>("Tom"));
        QCOMPARE(store.inner.read("smartOff"), std::optional<QString>("1"));
    }

    void resetRemovesTheFourAndKeepsDayFacts()
    {
        RecordingStore store;
        store.inner.values.insert("fact-3-7", "on this day in 1876: a telephone");
        QVERIFY(saved(store, {"a"}, "Tom", "https://c.example/x.ics", false));
        store.log.clear();
        QVERIFY(wasReset(store));
        QCOMPARE(store.log, (QStringList{"remove phrases", "remove catName", "remove icsUrl", "remove smartOff"}));
        QCOMPARE(store.inner.values.keys(), QStringList{"fact-3-7"});
        const ViewState s = loaded(store);
        QCOMPARE(s.PHRASES, DEFAULT_PHRASES());
        QCOMPARE(s.CAT_NAME, QStringLiteral("wumble"));
        QCOMPARE(s.ICS_URL, QString());
        QCOMPARE(s.SMART_ON, true);
    }
};

// ---------------------------------------------------------------------------
// The settings file (plain keys of DeviceStore).

class TstSettingsFile : public QObject {
    Q_OBJECT
private slots:
    void valuesRoundTripThroughTheFile_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("phrases JSON with commas and quotes")
            << "phrases" << QStringLiteral("[\"hi, you\",\"say \\\"mew\\\"\",\"a\\\\b\",\"x=1; y#2\"]");
        QTest::newRow("empty") << "catName" << "";
        QTest::newRow("surrounding spaces") << "catName" << "  Tom  ";
        QTest::newRow("leading @") << "catName" << "@Variant(x)";
        QTest::newRow("@ByteArray look-alike") << "catName" << "@ByteArray(wumble-utf16le:x)";
        QTest::newRow("quotes") << "catName" << "\"Tom\"";
        QTest::newRow("commas and spaces") << "catName" << "a, b ,c";
        QTest::newRow("line breaks and tab") << "catName" << "a\nb\r\nc\td";
        QTest::newRow("backslash escapes") << "catName" << "\\x41\\u0041\\n";
        QTest::newRow("non-ASCII") << "catName" << QString::fromUtf8("Mïnou 猫 🐱 \u00a0\u2028");
        QTest::newRow("NUL") << "catName" << QString::fromUtf16(u"a\u0000b", 3);
        QTest::newRow("lone high surrogate") << "fact-3-7" << (QStringLiteral("on this day in 1 ") + QChar(0xD83D));
        QTest::newRow("lone low surrogate") << "fact-3-7" << (QChar(0xDC31) + QStringLiteral("x"));
        QTest::newRow("day-fact key") << "fact-12-31" << "on this day in 1999: a party";
    }

    void valuesRoundTripThroughTheFile()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        SettingsDir d;
        {
            DeviceStore store(d.ini());
            QVERIFY(written(store, key, value));
            QCOMPARE(store.read(key), std::optional<QString>(value));
        }
        // Qt caches a parsed file for the whole process: a copy under a new
        // name is read from disk.
        const QString copy = d.dir.path() + QStringLiteral("/copy.ini");
        QVERIFY(QFile::copy(d.ini(), copy));
        DeviceStore fresh(copy);
        QCOMPARE(fresh.read(key), std::optional<QString>(value));
        // One flat key: no other key appears beside it.
        QCOMPARE(QSettings(copy, QSettings::IniFormat).allKeys().size(), 1);
    }

    // QSettings reads "/" and "\" in keys as group separators; the store's
    // keys stay apart whatever they hold.
    void keysStayDistinct()
    {
        SettingsDir d;
        const QStringList keys{"a/b", "a\\b", "/a/b", "a//b", "a%2Fb", "%41", "A", "General", "general"};
        {
            DeviceStore store(d.ini());
            for (const QString& k : keys)
                QVERIFY(written(store, k, QStringLiteral("value of ") + k));
        }
        const QString copy = d.dir.path() + QStringLiteral("/copy.ini");
        QVERIFY(QFile::copy(d.ini(), copy));
        DeviceStore fresh(copy);
        for (const QString& k : keys)
            QCOMPARE(fresh.read(k), std::optional<QString>(QStringLiteral("value of ") + k));
    }

    void absentWrittenRemoved()
    {
        SettingsDir d;
        DeviceStore store(d.ini());
        QCOMPARE(store.read("catName"), std::nullopt);
        QVERIFY(removed(store, "catName"));
        QVERIFY2(!QFile::exists(d.ini()), "reading and removing absent keys creates no file");
        QVERIFY(written(store, "catName", "Tom"));
        QVERIFY(written(store, "catName", "Felix"));
        QCOMPARE(store.read("catName"), std::optional<QString>("Felix"));
        QVERIFY(removed(store, "catName"));
        QCOMPARE(store.read("catName"), std::nullopt);
        QVERIFY(!fileBytes(d.ini()).contains("Felix"));
    }

    // Each write is on disk when it returns: a process that dies right after
    // it (no destructors, no event loop) leaves the values in the file.
    void writesSurviveACrashRightAfter()
    {
        SettingsDir d;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(ENV_MODE, "crash-write");
        env.insert(ENV_CRASH_PATH, d.ini());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 9);

        const QString copy = d.dir.path() + QStringLiteral("/copy.ini");
        QVERIFY(QFile::copy(d.ini(), copy));
        DeviceStore fresh(copy);
        QCOMPARE(fresh.read("phrases"), std::optional<QString>("[\"a, b\",\"c\"]"));
        QCOMPARE(fresh.read("catName"), std::optional<QString>("Tom"));
        QCOMPARE(fresh.read("smartOff"), std::optional<QString>("1"));
    }

    void aWriteThatCannotReachTheDiskIsReported()
    {
        SettingsDir d;
        // The settings folder's place is taken by a plain file.
        writeFileBytes(d.dir.path() + QStringLiteral("/wumble"), "not a folder");
        DeviceStore store(d.ini());
        QVERIFY(!written(store, "catName", "Tom"));
        QVERIFY(!saved(store, {"a"}, "Tom", "", false));
        QVERIFY(removed(store, "catName"));  // nothing there to remove
    }

    void resetKeepsDayFactsAcrossARestart()
    {
        SettingsDir d;
        {
            DeviceStore store(d.ini());
            QVERIFY(written(store, "fact-3-7", "on this day in 1876: a telephone"));
            QVERIFY(saved(store, {"a"}, "Tom", "", false));
            QVERIFY(wasReset(store));
        }
        DeviceStore restarted(d.ini());
        const ViewState s = loaded(restarted);
        QCOMPARE(s.PHRASES, DEFAULT_PHRASES());
        QCOMPARE(s.CAT_NAME, QStringLiteral("wumble"));
        QCOMPARE(s.ICS_URL, QString());
        QCOMPARE(s.SMART_ON, true);
        QCOMPARE(restarted.read("fact-3-7"), std::optional<QString>("on this day in 1876: a telephone"));
    }

    void handEditedFileIsRead()
    {
        SettingsDir d;
        writeFileBytes(d.ini(), "[General]\ncatName=Mr, Whiskers\nphrases=\"[\\\"mew\\\"]\"\nsmartOff=1\n");
        DeviceStore store(d.ini());
        const ViewState s = loaded(store);
        QCOMPARE(s.CAT_NAME, QStringLiteral("Mr,Whiskers"));  // bare commas make a list in INI
        QCOMPARE(s.PHRASES, QStringList{"mew"});
        QCOMPARE(s.SMART_ON, false);
    }
};

// ---------------------------------------------------------------------------
// The calendar URL in a working Secret Service.

class TstKeyringStore : public QObject {
    Q_OBJECT
private slots:
    // The keyring outlives each test's settings folder: start from nothing.
    void init() { QCOMPARE(keyringRemove("icsUrl"), Keyring::Status::Ok); }

    void firstStartWithAnEmptyStore()
    {
        SettingsDir d;
        DeviceStore store(d.ini());
        const ViewState s = loaded(store);
        QCOMPARE(s.PHRASES, DEFAULT_PHRASES());
        QCOMPARE(s.CAT_NAME, QStringLiteral("wumble"));
        QCOMPARE(s.ICS_URL, QString());
        QCOMPARE(s.SMART_ON, true);
        QVERIFY(store.secretsPersist());
        QVERIFY(!QFile::exists(d.ini()));
    }

    void calendarUrlRoundTripsThroughTheKeyring()
    {
        SettingsDir d;
        {
            DeviceStore store(d.ini());
            loaded(store);
            QVERIFY(saved(store, {"mew, mew", "purr"}, "Tom", SECRET_URL, false));
            QVERIFY(store.secretsPersist());
        }
        DeviceStore restarted(d.ini());
        const ViewState s = loaded(restarted);
        QCOMPARE(s.ICS_URL, SECRET_URL);
        QCOMPARE(s.PHRASES, (QStringList{"mew, mew", "purr"}));
        QCOMPARE(s.CAT_NAME, QStringLiteral("Tom"));
        QCOMPARE(s.SMART_ON, false);
        QVERIFY(!QSettings(d.ini(), QSettings::IniFormat).contains("icsUrl"));
        QCOMPARE(filesContaining(QDir::homePath(), SECRET_URL.toUtf8()), QStringList());

        // Saved again with no calendar: the empty URL is stored, not removed.
        QVERIFY(saved(restarted, s.PHRASES, s.CAT_NAME, "", s.SMART_ON));
        DeviceStore again(d.ini());
        QCOMPARE(settledRead(again, "icsUrl"), std::optional<QString>(QString("")));
    }

    void plainTextUrlIsReadThenMovedIntoTheKeyring()
    {
        SettingsDir d;
        const QString legacy = SECRET_URL + QStringLiteral("?old");
        writeFileBytes(d.ini(), "[General]\ncatName=Tom\nicsUrl=" + legacy.toUtf8() + "\n");
        {
            DeviceStore store(d.ini());
            const ViewState s = loaded(store);
            QCOMPARE(s.ICS_URL, legacy);
            QVERIFY(saved(store, s.PHRASES, s.CAT_NAME, s.ICS_URL, s.SMART_ON));
        }
        QCOMPARE(filesContaining(QDir::homePath(), legacy.toUtf8()), QStringList());
        QVERIFY(fileBytes(d.ini()).contains("catName=Tom"));
        DeviceStore restarted(d.ini());
        QCOMPARE(loaded(restarted).ICS_URL, legacy);
    }

    void keyringValueWinsOverAPlainTextOne()
    {
        SettingsDir d;
        {
            DeviceStore store(d.ini());
            QVERIFY(written(store, "icsUrl", SECRET_URL));
        }
        writeFileBytes(d.ini(), "[General]\nicsUrl=https://stale.example/x.ics\n");
        DeviceStore restarted(d.ini());
        QCOMPARE(settledRead(restarted, "icsUrl"), std::optional<QString>(SECRET_URL));
    }

    void resetRemovesTheUrlFromTheKeyring()
    {
        SettingsDir d;
        {
            DeviceStore store(d.ini());
            QVERIFY(saved(store, {"a"}, "Tom", SECRET_URL, true));
            QVERIFY(wasReset(store));
            QCOMPARE(settledRead(store, "icsUrl"), std::nullopt);
        }
        DeviceStore restarted(d.ini());
        QCOMPARE(settledRead(restarted, "icsUrl"), std::nullopt);
        QCOMPARE(loaded(restarted).ICS_URL, QString());
    }

    // Start-up runs from the window's first expose and does not wait for
    // the keyring: the URL comes with its answer, and the calendar loads.
    // The keyring is stopped over the start, behind a guard no test could
    // wait out: a start-up that waited for it would hang here.
    void viewStartUpReadsTheKeyringWithoutWaiting()
    {
        SettingsDir d;
        {
            DeviceStore store(d.ini());
            QVERIFY(saved(store, {"mew"}, "Tom", SECRET_URL, true));
        }
        DeviceStore store(d.ini(), QStringLiteral("wumble"), 60 * 60 * 1000);
        FakeTime time;
        ScriptedRandom rng;
        FakeBridge bridge;  // never answers: no test reaches the network
        PetView view(time, rng, store, &bridge);
        {
            PausedKeyring paused;
            view.show();
            QTRY_VERIFY(view.core().started());
            QCOMPARE(view.core().state().CAT_NAME, QStringLiteral("Tom"));
            QCOMPARE(view.core().state().PHRASES, QStringList{"mew"});
            QCOMPARE(view.core().state().ICS_URL, QString());
            QVERIFY(!store.knows("icsUrl"));
        }
        QTRY_COMPARE(view.core().state().ICS_URL, SECRET_URL);
        QVERIFY(store.knows("icsUrl"));
        QCOMPARE(bridge.urls().last(), SECRET_URL);
    }

    // A held store asks the keyring nothing, however long the view runs;
    // released, it reads the URL and the calendar loads.
    void heldStoreAsksTheKeyringOnRelease()
    {
        SettingsDir d;
        {
            DeviceStore store(d.ini());
            QVERIFY(saved(store, {"mew"}, "Tom", SECRET_URL, true));
        }
        DeviceStore store(d.ini());
        store.hold();
        FakeTime time;
        ScriptedRandom rng;
        FakeBridge bridge;
        PetView view(time, rng, store, &bridge);
        view.show();
        QTRY_VERIFY(view.core().started());
        QTest::qWait(300);  // a keyring asked at start-up has answered by now
        QCOMPARE(view.core().state().ICS_URL, QString());
        QVERIFY(!store.knows("icsUrl"));
        store.release();
        QTRY_COMPARE(view.core().state().ICS_URL, SECRET_URL);
        QCOMPARE(bridge.urls().last(), SECRET_URL);
    }
};

// ---------------------------------------------------------------------------
// The keyring stops answering over start-up and answers later.

class TstLateKeyring : public QObject {
    Q_OBJECT
    static constexpr int GUARD_MS = 300;

private slots:
    void init() { QCOMPARE(keyringRemove("icsUrl"), Keyring::Status::Ok); }

    // A save of the name while the URL is unread leaves the stored URL; the
    // late answer becomes the live URL, fills the next opening of the
    // editor and loads the calendar. So it does whether the keyring comes
    // back at once or only after the read's guard has answered
    // "unavailable": the URL it gives then is not left absent for the rest
    // of the run.
    void lateAnswerNeitherErasesNorHidesTheUrl_data()
    {
        QTest::addColumn<bool>("pastGuard");
        QTest::newRow("keyring back at once") << false;
        QTest::newRow("keyring back after the guard gave up") << true;
    }
    void lateAnswerNeitherErasesNorHidesTheUrl()
    {
        QFETCH(bool, pastGuard);
        SettingsDir d;
        {
            DeviceStore store(d.ini());
            QVERIFY(saved(store, {"mew"}, "Tom", SECRET_URL, true));
        }
        DeviceStore store(d.ini(), QStringLiteral("wumble"), GUARD_MS);
        FakeTime time;
        ScriptedRandom rng;
        FakeBridge bridge;
        PetView view(time, rng, store, &bridge);
        EditorPanel* panel = view.panel();
        {
            PausedKeyring paused;
            view.show();
            QTRY_VERIFY(view.core().started());
            QCOMPARE(view.core().state().ICS_URL, QString());
            QCOMPARE(view.core().state().CAT_NAME, QStringLiteral("Tom"));
            panel->toggle(fieldsFromLive(view.core().state()));
            panel->nameBox()->setText("Felix");
            QTest::mouseClick(panel->saveLines(), Qt::LeftButton);
            QCOMPARE(view.core().state().CAT_NAME, QStringLiteral("Felix"));
            if (pastGuard) {
                // The read's guard has answered "unavailable".
                QTRY_VERIFY(!store.secretsPersist());
                QVERIFY(!store.knows("icsUrl"));
            }
        }
        QTRY_COMPARE(view.core().state().ICS_URL, SECRET_URL);
        QVERIFY(store.knows("icsUrl"));
        QCOMPARE(bridge.urls().last(), SECRET_URL);
        panel->toggle(fieldsFromLive(view.core().state()));
        QCOMPARE(panel->calBox()->text(), SECRET_URL);
        QTRY_VERIFY(store.secretsPersist());

        DeviceStore restarted(d.ini());
        const ViewState s = loaded(restarted);
        QCOMPARE(s.ICS_URL, SECRET_URL);
        QCOMPARE(s.CAT_NAME, QStringLiteral("Felix"));
        QCOMPARE(filesContaining(QDir::homePath(), SECRET_URL.toUtf8()), QStringList());
    }

    // A reset the keyring does not confirm: once its guard has given up,
    // the still open panel notes that the calendar URL is not remembered,
    // and the cat says the reset was not stored.
    void unconfirmedResetIsNotedInThePanel()
    {
        SettingsDir d;
        DeviceStore store(d.ini(), QStringLiteral("wumble"), GUARD_MS);
        FakeTime time;
        ScriptedRandom rng;
        FakeBridge bridge;
        PetView view(time, rng, store, &bridge);
        view.show();
        QTRY_VERIFY(view.core().started());
        QTRY_VERIFY(store.knows("icsUrl"));
        EditorPanel* panel = view.panel();
        panel->toggle(fieldsFromLive(view.core().state()));
        QCOMPARE(panel->calBox()->toolTip(), QString());
        PausedKeyring paused;
        QTest::mouseClick(panel->resetLines(), Qt::LeftButton);
        QTRY_VERIFY2(panel->calBox()->toolTip().contains("not remembered"), qPrintable(panel->calBox()->toolTip()));
        QCOMPARE(view.bubble()->text(), NOT_STORED_LINE.toString());
        QVERIFY(panel->isVisible());
    }

    // The user clears the URL while the keyring does not answer: the late
    // read does not bring it back, and the removal lands once it answers.
    void clearedWhileUnansweredStaysCleared()
    {
        SettingsDir d;
        {
            DeviceStore store(d.ini());
            QVERIFY(written(store, "icsUrl", SECRET_URL));
        }
        DeviceStore store(d.ini(), QStringLiteral("wumble"), GUARD_MS);
        {
            PausedKeyring paused;
            QCOMPARE(loaded(store).ICS_URL, QString());
            QVERIFY(!removed(store, "icsUrl"));
        }
        QTRY_VERIFY(store.secretsPersist());
        QCOMPARE(settledRead(store, "icsUrl"), std::nullopt);
        QCOMPARE(keyringRead("icsUrl").status, Keyring::Status::NotFound);
        DeviceStore restarted(d.ini());
        QCOMPARE(settledRead(restarted, "icsUrl"), std::nullopt);
        QCOMPARE(QSettings(d.ini(), QSettings::IniFormat).allKeys(), QStringList());
    }

    // The user saves a URL while the keyring does not answer, then removes
    // it, and the removal never reaches the keyring (held here until the
    // run ends, as a run that ends first leaves it). The keyring confirms
    // the older write late, which says nothing of the removal: the marker
    // stays, and the next start removes the URL the keyring still holds
    // instead of reading it back.
    void lateWriteDoesNotConfirmALaterRemoval()
    {
        SettingsDir d;
        {
            DeviceStore store(d.ini(), QStringLiteral("wumble"), GUARD_MS);
            {
                PausedKeyring paused;
                QVERIFY(!written(store, "icsUrl", SECRET_URL));
                store.hold();
                store.remove("icsUrl");
            }
            // The write has landed: the keyring holds the URL.
            QCOMPARE(keyringRead("icsUrl").value, SECRET_URL);
            QVERIFY(QSettings(d.ini(), QSettings::IniFormat).contains("keyringOutdated-icsUrl"));
            QCOMPARE(store.read("icsUrl"), std::nullopt);
        }
        DeviceStore restarted(d.ini());
        QCOMPARE(settledRead(restarted, "icsUrl"), std::nullopt);
        QCOMPARE(keyringRead("icsUrl").status, Keyring::Status::NotFound);
        QCOMPARE(QSettings(d.ini(), QSettings::IniFormat).allKeys(), QStringList());
    }
};

// ---------------------------------------------------------------------------
// The window's own work goes on however long the keyring takes to answer a
// start-up that removes an outdated entry, a save of a new URL, or a reset:
// the first picture, the tick and the carry sampler run in every case, and
// the call that asked the keyring returns before the keyring answers. The
// keyring's answer times are given against a guard of one second (twice as
// fast as the program's two).

class TstKeyringTiming : public QObject {
    Q_OBJECT
    static constexpr int GUARD_MS = 1000;
    static constexpr int NEVER = -1;

    // Stops the keyring daemon until resume(), a timer or the end of the scope.
    struct StoppedKeyring {
        explicit StoppedKeyring(int ms)
        {
            if (ms == 0)
                return;
            ::kill(pid_t(daemonPid), SIGSTOP);
            stopped = true;
            if (ms != NEVER)
                QTimer::singleShot(ms, Qt::PreciseTimer, &timers, [this] { resume(); });
        }
        ~StoppedKeyring() { resume(); }
        void resume()
        {
            if (stopped)
                ::kill(pid_t(daemonPid), SIGCONT);
            stopped = false;
        }
        bool stopped = false;
        QObject timers;
    };

    // The tick advances, and a move of the window by another program lifts
    // the cat.
    static void viewRuns(PetView& view)
    {
        const qint64 tick = view.core().state().tick;
        QTRY_VERIFY_WITH_TIMEOUT(view.core().state().tick > tick, 5000);
        QVERIFY(!view.core().state().carried);
        view.move(view.pos() + QPoint(12, 0));
        QTRY_VERIFY_WITH_TIMEOUT(view.core().state().carried, 5000);
    }

private slots:
    void init() { QCOMPARE(keyringRemove("icsUrl"), Keyring::Status::Ok); }

    void keyringTimes_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("answerMs");
        for (const char* step : {"start-up", "save", "reset"}) {
            for (const auto& [name, ms] : {std::pair{"immediate", 0}, std::pair{"a quarter guard", 250},
                                           std::pair{"just inside the guard", 950},
                                           std::pair{"just past the guard", 1050}, std::pair{"never", NEVER}})
                QTest::addRow("%s, keyring %s", step, name) << QString::fromLatin1(step) << ms;
        }
    }

    void keyringTimes()
    {
        QFETCH(QString, step);
        QFETCH(int, answerMs);
        SettingsDir d;
        if (step == QLatin1String("start-up")) {
            // A keyring write this run could not confirm: the start removes
            // the entry.
            writeFileBytes(d.ini(), "[General]\nkeyringOutdated-icsUrl=1\n");
        } else {
            DeviceStore store(d.ini());
            QVERIFY(written(store, "icsUrl", SECRET_URL));
        }
        DeviceStore store(d.ini(), QStringLiteral("wumble"), GUARD_MS);
        FakeTime time;
        ScriptedRandom rng;
        FakeBridge bridge;  // never answers: no test reaches the network
        PetView view(time, rng, store, &bridge, nullptr, PetView::Overlays::AtPrepare);
        std::optional<StoppedKeyring> stopped;
        if (step == QLatin1String("start-up")) {
            // As the program starts: the store held until the first picture,
            // the window shown, then the start-up made while it is mapped.
            store.hold();
            connect(&view, &PetView::firstFramePainted, &view, [&store] { store.release(); }, Qt::QueuedConnection);
            stopped.emplace(answerMs);
            view.show();
            view.prepare();
            // Nothing here waited for the keyring.
            QCOMPARE(stopped->stopped, answerMs != 0);
            QVERIFY(view.core().started());
            QVERIFY(view.core().drawCount() > 0);
        } else {
            view.show();
            view.prepare();
            QTRY_VERIFY(store.knows("icsUrl"));
            EditorPanel* panel = view.panel();
            panel->toggle(fieldsFromLive(view.core().state()));
            QVERIFY(panel->isVisible());
            const QString said = view.bubble()->text();
            stopped.emplace(answerMs);
            if (step == QLatin1String("save")) {
                panel->calBox()->setText(SECRET_URL + QStringLiteral("?new"));
                QTest::mouseClick(panel->saveLines(), Qt::LeftButton);
                QCOMPARE(stopped->stopped, answerMs != 0);
                // Said once the keyring has answered, or its guard for it:
                // a keyring that never answers is not taken as one that
                // stored the URL.
                if (answerMs != 0)
                    QCOMPARE(view.bubble()->text(), said);
                QTRY_VERIFY_WITH_TIMEOUT(view.bubble()->text() != said, 5000);
                if (answerMs == NEVER)
                    QCOMPARE(view.bubble()->text(), NOT_STORED_LINE.toString());
                else if (answerMs < GUARD_MS / 2)
                    QVERIFY(view.core().state().PHRASES.contains(view.bubble()->text()));
            } else {
                QTest::mouseClick(panel->resetLines(), Qt::LeftButton);
                QCOMPARE(stopped->stopped, answerMs != 0);
                QCOMPARE(view.core().state().ICS_URL, QString());
            }
        }
        viewRuns(view);
        stopped.reset();
        finished(store);
    }
};

// ---------------------------------------------------------------------------
// A URL removed without a keyring, across three starts in one HOME: saved
// with the keyring, reset without D-Bus, then started with the keyring.

class TstRemovalAcrossStarts : public QObject {
    Q_OBJECT
public:
    explicit TstRemovalAcrossStarts(int step) : step_(step) {}

private slots:
    void removedUrlNeverComesBack()
    {
        const QString ini = QDir::homePath() + QStringLiteral("/removal/wumble/settings.ini");
        DeviceStore store(ini);
        const ViewState s = loaded(store);
        switch (step_) {
        case 1:
            QVERIFY(saved(store, {"mew"}, "Tom", SECRET_URL, true));
            break;
        case 2:
            QCOMPARE(s.CAT_NAME, QStringLiteral("Tom"));
            QVERIFY(!wasReset(store));  // reported: the keyring could not be reached
            QCOMPARE(settledRead(store, "icsUrl"), std::nullopt);
            break;
        case 3:
            QCOMPARE(s.ICS_URL, QString());
            QCOMPARE(s.CAT_NAME, QStringLiteral("wumble"));
            QCOMPARE(keyringRead("icsUrl").status, Keyring::Status::NotFound);
            QCOMPARE(QSettings(ini, QSettings::IniFormat).allKeys(), QStringList());
            break;
        }
        QCOMPARE(filesContaining(QDir::homePath(), SECRET_URL.toUtf8()), QStringList());
    }

private:
    int step_;
};

// ---------------------------------------------------------------------------
// No D-Bus session at all.

class TstNoKeyring : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(!QDBusConnection::sessionBus().isConnected()); }

    // First, so that it pays for loading the keyring library.
    void viewStartUpCompletes()
    {
        SettingsDir d;
        DeviceStore store(d.ini());
        FakeTime time;
        ScriptedRandom rng;
        FakeBridge bridge;  // never answers: no test reaches the network
        PetView view(time, rng, store, &bridge);
        QElapsedTimer t;
        t.start();
        view.show();
        QTRY_VERIFY(view.core().started());
        qInfo("view start-up without a D-Bus session: %lld ms from show()", qint64(t.elapsed()));
        QCOMPARE(view.core().state().CAT_NAME, QStringLiteral("wumble"));
    }

    void startUpCompletes()
    {
        SettingsDir d;
        writeFileBytes(d.ini(), "[General]\ncatName=Tom\n");
        DeviceStore store(d.ini());
        QElapsedTimer t;
        t.start();
        const ViewState s = loaded(store);
        qInfo("start-up read without a D-Bus session: %lld ms", qint64(t.elapsed()));
        QCOMPARE(s.CAT_NAME, QStringLiteral("Tom"));
        QCOMPARE(s.ICS_URL, QString());
        QVERIFY(!store.secretsPersist());
    }

    void savedUrlIsKeptForThisRunOnly()
    {
        SettingsDir d;
        {
            DeviceStore store(d.ini());
            loaded(store);
            QVERIFY(!saved(store, {"mew"}, "Tom", SECRET_URL, false));
            QVERIFY(!store.secretsPersist());
            QCOMPARE(settledRead(store, "icsUrl"), std::optional<QString>(SECRET_URL));
        }
        QCOMPARE(filesContaining(QDir::homePath(), SECRET_URL.toUtf8()), QStringList());
        DeviceStore restarted(d.ini());
        const ViewState s = loaded(restarted);
        QCOMPARE(s.ICS_URL, QString());
        QCOMPARE(s.CAT_NAME, QStringLiteral("Tom"));
        QCOMPARE(s.PHRASES, QStringList{"mew"});
        QCOMPARE(s.SMART_ON, false);
    }

    // The plain-text URL is read; a save does not write it back in the clear
    // (it is kept for this run), and a reset clears it.
    void plainTextUrlIsReadButNeverRewritten()
    {
        SettingsDir d;
        writeFileBytes(d.ini(), "[General]\nicsUrl=" + SECRET_URL.toUtf8() + "\n");
        DeviceStore store(d.ini());
        const ViewState s = loaded(store);
        QCOMPARE(s.ICS_URL, SECRET_URL);
        QVERIFY(!saved(store, s.PHRASES, s.CAT_NAME, s.ICS_URL, s.SMART_ON));
        QCOMPARE(settledRead(store, "icsUrl"), std::optional<QString>(SECRET_URL));
        QCOMPARE(filesContaining(QDir::homePath(), SECRET_URL.toUtf8()), QStringList());
    }

};

// ---------------------------------------------------------------------------
// A Secret Service that takes calls and never answers them.

class TstStuckKeyring : public QObject {
    Q_OBJECT
    static constexpr int GUARD_MS = 300;

private slots:
    void initTestCase()
    {
        QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(SECRET_SERVICE));
    }

    void startUpAndSaveReturnWithoutTheKeyring()
    {
        SettingsDir d;
        writeFileBytes(d.ini(), "[General]\ncatName=Tom\n");
        DeviceStore store(d.ini(), QStringLiteral("wumble"), GUARD_MS);
        QElapsedTimer t;
        t.start();
        const ViewState s = loaded(store);
        qInfo("start-up read, Secret Service not answering (guard %d ms): %lld ms", GUARD_MS,
              qint64(t.elapsed()));
        QCOMPARE(s.CAT_NAME, QStringLiteral("Tom"));
        QCOMPARE(s.ICS_URL, QString());
        QVERIFY(!store.secretsPersist());

        t.restart();
        QVERIFY(!saved(store, s.PHRASES, s.CAT_NAME, SECRET_URL, s.SMART_ON));
        qInfo("save behind the unanswered read: %lld ms", qint64(t.elapsed()));
        QCOMPARE(settledRead(store, "icsUrl"), std::optional<QString>(SECRET_URL));
        QVERIFY(!store.secretsPersist());
        QCOMPARE(filesContaining(QDir::homePath(), SECRET_URL.toUtf8()), QStringList());
        QVERIFY(wasReset(store) == false);
        QCOMPARE(settledRead(store, "icsUrl"), std::nullopt);
    }

    void plainTextUrlIsStillRead()
    {
        SettingsDir d;
        writeFileBytes(d.ini(), "[General]\nicsUrl=" + SECRET_URL.toUtf8() + "\n");
        DeviceStore store(d.ini(), QStringLiteral("wumble"), GUARD_MS);
        QCOMPARE(loaded(store).ICS_URL, SECRET_URL);
    }
};

// ---------------------------------------------------------------------------
// Environments.

namespace {

// Swallows every call to the objects of this connection: no answer, no error.
class Unanswering final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
};

// A gnome-keyring-daemon with an unlocked login keyring, for this session.
class SecretServiceDaemon {
public:
    bool start()
    {
        proc_.setProgram(QStringLiteral("gnome-keyring-daemon"));
        proc_.setArguments({"--foreground", "--unlock", "--components=secrets"});
        proc_.setStandardOutputFile(QProcess::nullDevice());
        proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc_.start();
        if (!proc_.waitForStarted(10000)) {
            std::fprintf(stderr, "cannot start gnome-keyring-daemon (package gnome-keyring)\n");
            return false;
        }
        daemonPid = proc_.processId();
        proc_.write("test-password");
        proc_.waitForBytesWritten(10000);
        proc_.closeWriteChannel();
        // Until it owns the name, a call would have the bus start another one.
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && proc_.state() == QProcess::Running) {
            if (bus->isServiceRegistered(SECRET_SERVICE))
                return true;
            QThread::msleep(20);
        }
        std::fprintf(stderr, "gnome-keyring-daemon did not offer the Secret Service\n");
        return false;
    }
    ~SecretServiceDaemon()
    {
        if (proc_.state() == QProcess::NotRunning)
            return;
        proc_.terminate();
        if (!proc_.waitForFinished(5000)) {
            proc_.kill();
            proc_.waitForFinished(5000);
        }
    }

private:
    QProcess proc_;
};

// Starts this binary again in `mode`, with a throwaway HOME and nothing of the
// desktop session: inside its own D-Bus session (`privateBus`) or none.
// `sharedHome`: a HOME that outlives the child (for runs that follow one
// another in it), instead of a fresh one.
int runIn(const QString& mode, bool privateBus, const QStringList& args, const QString& sharedHome = {})
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    const QString h = sharedHome.isEmpty() ? home.path() : sharedHome;
    for (const char* sub : {"run", "tmp", ".config", ".local/share", ".cache", ".local/state"})
        QDir(h).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(h + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP",
                          "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION",
                          "KDE_SESSION_VERSION", "QTKEYCHAIN_BACKEND", "GNOME_KEYRING_CONTROL"})
        env.remove(QString::fromLatin1(v));
    env.insert("HOME", h);
    env.insert("XDG_RUNTIME_DIR", h + "/run");
    env.insert("TMPDIR", h + "/tmp");
    env.insert("XDG_CONFIG_HOME", h + "/.config");
    env.insert("XDG_DATA_HOME", h + "/.local/share");
    env.insert("XDG_CACHE_HOME", h + "/.cache");
    env.insert("XDG_STATE_HOME", h + "/.local/state");
    env.insert("QT_QPA_PLATFORM", "offscreen");  // there is no display in here
    env.insert(ENV_MODE, mode);

    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString self = QCoreApplication::applicationFilePath();
    if (privateBus)
        child.start(QStringLiteral("dbus-run-session"), QStringList{"--", self} + args);
    else
        child.start(self, args);
    if (!child.waitForStarted(10000)) {
        std::fprintf(stderr, "cannot start the %s tests%s\n", qPrintable(mode),
                     privateBus ? " (dbus-run-session, package dbus)" : "");
        return 1;
    }
    child.waitForFinished(-1);
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "the %s tests failed\n", qPrintable(mode));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const QByteArray mode = qgetenv(ENV_MODE);
    if (mode.isEmpty()) {
        QCoreApplication app(argc, argv);
        const QStringList args = app.arguments().mid(1);
        int failed = 0;
        failed += runIn(QStringLiteral("keyring"), true, args);
        failed += runIn(QStringLiteral("nobus"), false, args);
        failed += runIn(QStringLiteral("stuck"), true, args);
        // Three starts in one HOME: with the keyring, without D-Bus, with
        // the keyring again.
        QTemporaryDir shared;
        for (const char* step : {"removal-1", "removal-2", "removal-3"})
            failed += runIn(QString::fromLatin1(step), step[8] != '2', args, shared.path());
        return failed ? 1 : 0;
    }

    if (mode == "crash-write") {
        QCoreApplication app(argc, argv);
        DeviceStore store(qEnvironmentVariable(ENV_CRASH_PATH));
        store.write("phrases", "[\"a, b\",\"c\"]");
        store.write("catName", "Tom");
        store.write("smartOff", "1");
        std::_Exit(9);
    }

    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    int status = 0;
    if (mode.startsWith("removal-")) {
        SecretServiceDaemon daemon;
        if (mode != "removal-2" && !daemon.start())
            return 1;
        TstRemovalAcrossStarts removal(mode.back() - '0');
        status |= QTest::qExec(&removal, argc, argv);
    } else if (mode == "keyring") {
        SecretServiceDaemon daemon;
        if (!daemon.start())
            return 1;
        TstLiveSettings live;
        TstSettingsFile file;
        TstKeyringStore keyring;
        TstLateKeyring late;
        TstKeyringTiming timing;
        status |= QTest::qExec(&live, argc, argv);
        status |= QTest::qExec(&file, argc, argv);
        status |= QTest::qExec(&keyring, argc, argv);
        status |= QTest::qExec(&late, argc, argv);
        status |= QTest::qExec(&timing, argc, argv);
    } else if (mode == "nobus") {
        TstNoKeyring none;
        status |= QTest::qExec(&none, argc, argv);
    } else if (mode == "stuck") {
        Unanswering unanswering;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.registerVirtualObject(QStringLiteral("/"), &unanswering, QDBusConnection::SubPath)
            || !bus.registerService(SECRET_SERVICE)) {
            std::fprintf(stderr, "cannot stand in for the Secret Service\n");
            return 1;
        }
        TstStuckKeyring stuck;
        status |= QTest::qExec(&stuck, argc, argv);
    } else {
        std::fprintf(stderr, "unknown test environment %s\n", mode.constData());
        return 1;
    }
    return status;
}

#include "tst_settings.moc"
