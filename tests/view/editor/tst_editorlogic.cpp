// SPDX-License-Identifier: MIT
// The editor's logic without widgets: splitting and trimming voice lines,
// and what save and reset make of the live settings, step by step.
#include "support/FakeBridge.h"
#include "support/FakeTime.h"
#include "view/PetCore.h"
#include "view/editor/Editor.h"
#include "view/settings/LiveSettings.h"
#include "view/settings/SettingsStore.h"
#include "view/speech/Phrases.h"

#include <QtTest>

using namespace wumble;
using namespace wumble::test;

namespace {

// A store in memory that can refuse every write and removal, and can hold a
// calendar URL it has not been able to read yet (a keyring that has not
// answered), handing it over later.
class TroubledStore final : public SettingsStore {
public:
    std::optional<QString> read(const QString& key) override
    {
        if (key == QLatin1String("icsUrl") && unread)
            return std::nullopt;
        return inner.read(key);
    }
    void write(const QString& key, const QString& value, Stored done) override
    {
        if (!refuse) {
            if (key == QLatin1String("icsUrl"))
                unread = false;
            inner.write(key, value);
        }
        answer(std::move(done));
    }
    void remove(const QString& key, Stored done) override
    {
        if (!refuse) {
            if (key == QLatin1String("icsUrl"))
                unread = false;
            inner.remove(key);
        }
        answer(std::move(done));
    }
    // The answer to a write or removal: at once, or kept for answerWrites().
    void answer(Stored done)
    {
        if (!done)
            return;
        if (slow)
            answers.push_back([done, stored = !refuse] { done(stored); });
        else
            done(!refuse);
    }
    void answerWrites()
    {
        const auto pending = std::exchange(answers, {});
        for (const auto& a : pending)
            a();
    }
    bool knows(const QString& key) const override { return key != QLatin1String("icsUrl") || !unread; }
    void onLateValue(QObject* context, LateValue changed) override
    {
        lateContext = context;
        late = std::move(changed);
    }
    // The keyring answers at last.
    void answer()
    {
        unread = false;
        if (lateContext && late)
            late(QStringLiteral("icsUrl"), inner.read(QStringLiteral("icsUrl")));
    }

    MemoryStore inner;
    bool refuse = false;
    bool unread = false;
    bool slow = false;  // writes and removals answer on answerWrites()
    std::vector<std::function<void()>> answers;
    QPointer<QObject> lateContext;
    LateValue late;
};

// A started core whose window hooks write what they are asked to do into a
// log, with the store's state at each step.
struct LoggedCore {
    FakeTime time;
    ScriptedRandom rng;
    MemoryStore store;
    QStringList log;
    PetCore core{time, rng, time, store, nullptr, hooks()};

    LoggedCore()
    {
        store.values = {{"phrases", R"(["one","two"])"}, {"catName", "tom"}, {"icsUrl", "https://c/x.ics"}};
        core.start();
        log.clear();
    }
    ViewHooks hooks()
    {
        ViewHooks h;
        h.surfaceChanged = [this] { log << "draw"; };
        h.showBubbleText = [this](const QString& t) { log << "bubble " + t; };
        h.hideBubble = [this] { log << "hide bubble"; };
        h.showBubbleAbovePanel = [this](const QString& t) { log << "bubble above panel " + t; };
        return h;
    }
};

// A started core over a TroubledStore, with a bridge that records fetches.
struct TroubledCore {
    FakeTime time;
    ScriptedRandom rng;
    TroubledStore store;
    FakeBridge bridge;
    QStringList bubbles;
    std::unique_ptr<PetCore> core;

    explicit TroubledCore(bool unread = false)
    {
        store.inner.values = {{"catName", "tom"}, {"icsUrl", "https://c/x.ics"}};
        store.unread = unread;
        ViewHooks h;
        h.showBubbleText = [this](const QString& t) { bubbles << t; };
        h.showBubbleAbovePanel = [this](const QString& t) { bubbles << "above panel: " + t; };
        core = std::make_unique<PetCore>(time, rng, time, store, &bridge, h);
        core->start();
    }
    const ViewState& s() const { return core->state(); }
};

}  // namespace

class TstEditorLogic : public QObject {
    Q_OBJECT
private slots:
    void splitVoiceLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("LF") << "a\nb" << QStringList{"a", "b"};
        QTest::newRow("CR LF is one break") << "a\r\nb" << QStringList{"a", "b"};
        QTest::newRow("lone CR") << "a\rb" << QStringList{"a", "b"};
        QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "b"};
        QTest::newRow("blank lines dropped") << "\n\na\n \t \n\nb\n\n" << QStringList{"a", "b"};
        QTest::newRow("spaces around trimmed, inside kept") << "  sun  spot \n\tzzz\t" << QStringList{"sun  spot", "zzz"};
        QTest::newRow("duplicates kept in order") << "b\na\nb" << QStringList{"b", "a", "b"};
        QTest::newRow("other blanks trimmed")
            << QStringLiteral("\u00a0mew\u3000\n\ufeffpurr\u2028\n\u000b\u000c") << QStringList{"mew", "purr"};
        QTest::newRow("line separator inside is no break")
            << QStringLiteral("a\u2028b") << QStringList{QStringLiteral("a\u2028b")};
        QTest::newRow("next line (U+0085) is text") << QStringLiteral("\u0085") << QStringList{QStringLiteral("\u0085")};
        QTest::newRow("only blanks") << " \n\r\n\t" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void splitVoiceLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(wumble::splitVoiceLines(text), lines);
    }

    void applyEdits_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("smart");
        QTest::addColumn<QStringList>("phrases");
        QTest::addColumn<QString>("catName");
        QTest::addColumn<QString>("icsUrl");
        QTest::newRow("blank lines give the defaults")
            << " \n \n" << "tom" << "" << true << DEFAULT_PHRASES() << "tom" << "";
        QTest::newRow("blank name gives wumble") << "hi" << " \t " << "" << true << QStringList{"hi"} << "wumble" << "";
        QTest::newRow("name and url trimmed")
            << "hi" << "  tom cat " << "\u00a0https://x/y.ics\n" << false << QStringList{"hi"} << "tom cat"
            << "https://x/y.ics";
    }
    void applyEdits()
    {
        QFETCH(QString, lines);
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(bool, smart);
        ViewState s;
        s.PHRASES = {"old"};
        s.CAT_NAME = "old";
        s.ICS_URL = "https://old";
        s.SMART_ON = !smart;
        wumble::applyEdits(s, {lines, name, url, smart});
        QTEST(s.PHRASES, "phrases");
        QTEST(s.CAT_NAME, "catName");
        QTEST(s.ICS_URL, "icsUrl");
        QCOMPARE(s.SMART_ON, smart);
    }

    void fieldsFromLiveAndReset()
    {
        ViewState s;
        s.PHRASES = {"one", "two"};
        s.CAT_NAME = "tom";
        s.ICS_URL = "https://cal";
        s.SMART_ON = false;
        s.nextEvents = {{"dentist", 0}};
        s.bg = 2;
        QCOMPARE(fieldsFromLive(s), (EditorFields{"one\ntwo", "tom", "https://cal", false, false}));
        resetLive(s);
        QCOMPARE(s.PHRASES, DEFAULT_PHRASES());
        QCOMPARE(s.CAT_NAME, QStringLiteral("wumble"));
        QVERIFY(s.ICS_URL.isEmpty());
        QVERIFY(s.nextEvents.isEmpty());
        QVERIFY(s.SMART_ON);
        QCOMPARE(s.bg, 2);  // the looks are not settings
    }

    // Save: live values and store first, then the panel goes, then one
    // redraw, then a line from the new voice lines for 2500 ms.
    void saveOrder()
    {
        LoggedCore c;
        c.rng.push(0.99);  // the last of the new lines
        c.core.saveEdits({" a \n\n b ", "  ", "", false}, [&] {
            c.log << "panel " + c.store.values.value("phrases") + " " + c.store.values.value("catName") + " "
                         + c.store.values.value("smartOff");
        });
        QCOMPARE(c.log, (QStringList{R"(panel ["a","b"] wumble 1)", "draw", "bubble b"}));
        QCOMPARE(c.store.values.value("icsUrl", "absent"), QString());
        c.time.advance(SAVE_BUBBLE_MS - 1);
        QVERIFY(!c.log.contains("hide bubble"));
        c.time.advance(1);
        QCOMPARE(c.log.last(), QStringLiteral("hide bubble"));
    }

    // Reset: the store's four keys go, the live defaults are set before the
    // fields show them, then one redraw; no bubble.
    void resetOrder()
    {
        LoggedCore c;
        c.store.values.insert("smartOff", "1");
        c.store.values.insert("fact-1-2", "fact");
        c.core.state().nextEvents = {{"dentist", 0}};
        c.core.resetEdits([&] {
            const auto& s = c.core.state();
            c.log << QString("fields %1 %2 %3").arg(c.store.values.size()).arg(s.CAT_NAME).arg(s.nextEvents.size());
        });
        QCOMPARE(c.log, (QStringList{"fields 1 wumble 0", "draw"}));
        QVERIFY(c.store.values.contains("fact-1-2"));
    }

    // A save the store cannot keep still applies for this run, and the cat
    // says it could not be stored instead of a voice line.
    void failedSaveSaysSo()
    {
        TroubledCore c;
        c.store.refuse = true;
        bool hidden = false;
        c.core->saveEdits({"purr", "felix", "https://c/x.ics", true}, [&] { hidden = true; });
        QVERIFY(hidden);
        QCOMPARE(c.s().CAT_NAME, QStringLiteral("felix"));
        QCOMPARE(c.s().PHRASES, QStringList{"purr"});
        QCOMPARE(c.bubbles, QStringList{NOT_STORED_LINE.toString()});
        QVERIFY(!NOT_STORED_LINE.contains(u"https"));

        c.store.refuse = false;
        c.core->saveEdits({"purr", "felix", "https://c/x.ics", true}, {});
        QCOMPARE(c.bubbles.last(), QStringLiteral("purr"));
    }

    // A reset the store cannot keep: the defaults hold for this run, and the
    // line shows above the panel, which stays open.
    void failedResetSaysSoAboveThePanel()
    {
        TroubledCore c;
        c.store.refuse = true;
        c.core->resetEdits({});
        QCOMPARE(c.s().CAT_NAME, QStringLiteral("wumble"));
        QCOMPARE(c.bubbles, QStringList{"above panel: " + NOT_STORED_LINE.toString()});
        c.store.refuse = false;
        c.core->resetEdits({});
        QCOMPARE(c.bubbles.size(), 1);
    }

    // What the cat says follows the store's answer, not the call; a save or
    // reset made before that answer reaches the store only after it, and
    // their answers are said in the order the user acted.
    void storeAnswersAreFollowedInTurn()
    {
        TroubledCore c;
        c.store.slow = true;
        c.core->saveEdits({"purr", "felix", "https://c/x.ics", true}, {});
        QCOMPARE(c.s().CAT_NAME, QStringLiteral("felix"));  // live at once
        QCOMPARE(c.bubbles, QStringList{});
        QCOMPARE(c.store.answers.size(), size_t(4));

        c.core->saveEdits({"purr", "tom", "https://c/x.ics", true}, {});
        c.core->resetEdits({});
        QCOMPARE(c.s().CAT_NAME, QStringLiteral("wumble"));
        QCOMPARE(c.store.inner.values.value("catName"), QStringLiteral("felix"));  // the others wait
        QCOMPARE(c.store.answers.size(), size_t(4));

        c.store.refuse = true;  // the second save's writes fail
        c.store.answerWrites();
        // A line of those the cat has now: the reset's defaults.
        QCOMPARE(c.bubbles.size(), 1);
        QVERIFY(DEFAULT_PHRASES().contains(c.bubbles[0]));
        QCOMPARE(c.store.answers.size(), size_t(4));
        c.store.refuse = false;  // the reset goes through
        c.store.answerWrites();
        QCOMPARE(c.bubbles.last(), NOT_STORED_LINE.toString());
        c.store.answerWrites();
        QCOMPARE(c.bubbles.size(), 2);  // a reset that was stored says nothing
        QCOMPARE(c.store.inner.values.value("catName", "absent"), QStringLiteral("absent"));
        QVERIFY(c.store.answers.empty());
    }

    // An address that is not https is stored as typed; the cat says that
    // only https ones are read.
    void nonHttpsCalendarIsStoredAndNamed()
    {
        TroubledCore c;
        c.core->saveEdits({"purr", "tom", " http://c/x.ics ", true}, {});
        QCOMPARE(c.store.inner.values.value("icsUrl"), QStringLiteral("http://c/x.ics"));
        QCOMPARE(c.bubbles, QStringList{HTTPS_ONLY_LINE.toString()});
        QVERIFY(!calendarUrlReadable(u"HTTPS://c/x.ics"));
        QVERIFY(calendarUrlReadable(u""));
    }

    // The store could not read the calendar URL at start-up: a save that
    // leaves the calendar field alone leaves the stored URL alone; a late
    // answer becomes the live URL and the calendar loads.
    void unreadUrlSurvivesASaveAndComesInLate()
    {
        TroubledCore c(true);
        QCOMPARE(c.s().ICS_URL, QString());
        EditorFields f = fieldsFromLive(c.s());
        f.name = "felix";
        c.core->saveEdits(f, {});
        QCOMPARE(c.store.inner.values.value("icsUrl"), QStringLiteral("https://c/x.ics"));
        QCOMPARE(c.store.inner.values.value("catName"), QStringLiteral("felix"));

        const qsizetype fetches = c.bridge.calls.size();
        c.store.answer();
        QCOMPARE(c.s().ICS_URL, QStringLiteral("https://c/x.ics"));
        QCOMPARE(fieldsFromLive(c.s()).icsUrl, QStringLiteral("https://c/x.ics"));
        QCOMPARE(c.bridge.urls().mid(fetches), QStringList{"https://c/x.ics"});

        // A field filled before the answer and left alone keeps the late URL.
        c.core->saveEdits(f, {});
        QCOMPARE(c.s().ICS_URL, QStringLiteral("https://c/x.ics"));
        QCOMPARE(c.store.inner.values.value("icsUrl"), QStringLiteral("https://c/x.ics"));
    }

    // A calendar field the user changed is written, also while unread.
    void editedUrlIsWrittenWhileUnread()
    {
        TroubledCore c(true);
        EditorFields f = fieldsFromLive(c.s());
        f.icsUrl = "";
        f.icsUrlEdited = true;
        c.core->saveEdits(f, {});
        QCOMPARE(c.store.inner.values.value("icsUrl", "absent"), QString());
        QCOMPARE(c.s().ICS_URL, QString());
    }
};

QTEST_MAIN(TstEditorLogic)
#include "tst_editorlogic.moc"
