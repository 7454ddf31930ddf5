// SPDX-License-Identifier: MIT
// The voice-line editor in a shown view: opening and closing with the editor
// button, the fields and their limits, the help note, save and reset with
// what they write to the store and show, and a restart after them.
// Pictures land in <build>/pictures/controls/.
#include "support/Rig.h"
#include "view/editor/EditorPanel.h"
#include "view/settings/LiveSettings.h"
#include "view/controls/ToolColumns.h"
#include "view/speech/DayFact.h"
#include "view/speech/Phrases.h"
#include "view/speech/SpeechBubble.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace wumble;
using namespace wumble::test;

namespace {

void fillStore(MemoryStore& store)
{
    store.values = {
        {"phrases", R"(["one","two"])"},
        {"catName", "tom"},
        {"icsUrl", "https://cal.example/secret.ics"},
        {"smartOff", "1"},
        {"fact-3-7", "1876: a telephone."},
    };
}

// Types `text` into `w` as key presses that carry each character, as an input
// method does for characters that have no key of their own.
void typeText(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

struct EditorRig : ViewRig {
    using ViewRig::ViewRig;
    EditorPanel* panel = nullptr;

    PetView& openEditor()
    {
        PetView& v = open();
        panel = v.panel();
        enter();
        toggle();
        return v;
    }
    void toggle() { QTest::mouseClick(view->tools()->editorButton(), Qt::LeftButton); }
    void save() { QTest::mouseClick(panel->saveLines(), Qt::LeftButton); }
    void reset() { QTest::mouseClick(panel->resetLines(), Qt::LeftButton); }
    void help() { QTest::mouseClick(panel->calHelpBtn(), Qt::LeftButton); }
    // Layout changes take a few rounds of posted events to settle.
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents();
    }
};

}  // namespace

class TstEditor : public QObject {
    Q_OBJECT
private slots:
    void opensWithTheLiveSettings()
    {
        EditorRig rig;
        fillStore(rig.store);
        PetView& v = rig.open();
        QVERIFY(!v.panel()->isVisible());
        rig.enter();
        QTest::mouseClick(v.tools()->editorButton(), Qt::LeftButton);
        EditorPanel* p = v.panel();
        QVERIFY(p->isVisible());
        QCOMPARE(p->lines()->toPlainText(), QStringLiteral("one\ntwo"));
        QCOMPARE(p->nameBox()->text(), QStringLiteral("tom"));
        QCOMPARE(p->calBox()->text(), QStringLiteral("https://cal.example/secret.ics"));
        QCOMPARE(p->calBox()->echoMode(), QLineEdit::Password);
        QCOMPARE(p->calBox()->placeholderText(), QStringLiteral("google calendar secret ics url (optional)"));
        QVERIFY(!p->smartBox()->isChecked());
        QVERIFY(p->calHelp()->isHidden());
        // Nothing in the panel takes the focus on opening.
        QVERIFY(!p->isAncestorOf(QApplication::focusWidget()));
        savePicture(rig.grab(), "panel");
    }

    // The keyring's state is known once it has been asked: the note follows
    // it at every opening.
    void calendarTooltipWithoutKeyring()
    {
        EditorRig rig(false);
        rig.openEditor();
        const QString tip = rig.panel->calBox()->toolTip();
        QVERIFY2(tip.contains("not remembered") && tip.contains("closes"), qPrintable(tip));
        rig.toggle();
        rig.store.persistSecrets = true;
        rig.toggle();
        QVERIFY(rig.panel->calBox()->toolTip().isEmpty());
        rig.toggle();
        rig.store.persistSecrets = false;
        rig.toggle();
        QCOMPARE(rig.panel->calBox()->toolTip(), tip);
    }

    // Opening the editor and saving without a change stores the lines as
    // they were: only LF, CR LF and CR break lines; a no-break space, a line
    // or paragraph separator and every other character stay as they are.
    void unchangedLinesSaveUnchanged()
    {
        EditorRig rig;
        const QStringList lines{QStringLiteral("the sun\u00a0spot"), QStringLiteral("a\u2028b"),
                                QStringLiteral("c\u2029d"), QStringLiteral("tab\there")};
        rig.store.values.insert("phrases", phrasesJson(lines));
        PetView& v = rig.openEditor();
        rig.save();
        QCOMPARE(v.core().state().PHRASES, lines);
        QCOMPARE(rig.store.values.value("phrases"), phrasesJson(lines));

        // Typed into the field: a no-break space and a line separator stay.
        rig.toggle();
        QPlainTextEdit* edit = rig.panel->lines();
        edit->setFocus();
        edit->moveCursor(QTextCursor::End);
        QTest::keyClick(edit, Qt::Key_Return);
        typeText(edit, QStringLiteral("mew\u00a0mew\u2028purr"));
        rig.save();
        QCOMPARE(v.core().state().PHRASES.last(), QStringLiteral("mew\u00a0mew\u2028purr"));
    }

    // The calendar field says in its tooltip when an address will not be
    // read, as the user types it.
    void calendarTooltipNamesHttpsOnly()
    {
        EditorRig rig;
        rig.openEditor();
        QLineEdit* cal = rig.panel->calBox();
        QVERIFY(cal->toolTip().isEmpty());
        cal->setFocus();
        QTest::keyClicks(cal, "http://cal.example/x.ics");
        QVERIFY2(cal->toolTip().contains(HTTPS_ONLY_TIP), qPrintable(cal->toolTip()));
        cal->clear();
        QTest::keyClicks(cal, " https://cal.example/x.ics");
        QVERIFY(cal->toolTip().isEmpty());
    }

    // Tab and Shift+Tab go round the panel's controls in reading order, from
    // the view too, never to a swatch under the panel or a scroll area; each
    // control shows that it has the focus.
    void tabGoesRoundThePanel()
    {
        EditorRig rig;
        PetView& v = rig.openEditor();
        EditorPanel* p = rig.panel;
        rig.help();  // the note shows and takes no focus
        v.setFocus();
        const QStringList order{"nameBox", "calBox", "calHelpBtn", "smartBox", "lines", "resetLines", "saveLines"};
        auto walk = [&](Qt::KeyboardModifiers mods) {
            QStringList seen;
            for (qsizetype i = 0; i <= order.size(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, mods);
                seen << QApplication::focusWidget()->objectName();
            }
            return seen;
        };
        QCOMPARE(walk(Qt::NoModifier), order + QStringList{"nameBox"});
        // From the editor button, which a click gives the focus.
        QTest::mouseClick(v.tools()->editorButton(), Qt::LeftButton);
        rig.toggle();
        v.tools()->editorButton()->setFocus(Qt::MouseFocusReason);
        QCOMPARE(walk(Qt::NoModifier).first(), QStringLiteral("nameBox"));
        v.setFocus();
        QStringList back(order.rbegin(), order.rend());
        QCOMPARE(walk(Qt::ShiftModifier), back + QStringList{"saveLines"});

        for (const QString& name : order) {
            auto* w = p->findChild<QWidget*>(name);
            v.setFocus();
            const QImage plain = w->grab().toImage();
            w->setFocus(Qt::TabFocusReason);
            QVERIFY2(w->grab().toImage() != plain, qPrintable(name + " does not show its focus"));
        }
    }

    // Escape closes the panel as the editor button does: edits are dropped.
    void escapeClosesWithoutSaving()
    {
        EditorRig rig;
        fillStore(rig.store);
        PetView& v = rig.openEditor();
        EditorPanel* p = rig.panel;
        p->nameBox()->setFocus();
        QTest::keyClicks(p->nameBox(), "x");
        QTest::keyClick(p->nameBox(), Qt::Key_Escape);
        QVERIFY(!p->isVisible());
        QCOMPARE(v.core().state().CAT_NAME, QStringLiteral("tom"));
        QCOMPARE(rig.store.values.value("catName"), QStringLiteral("tom"));
        QVERIFY(!p->isAncestorOf(QApplication::focusWidget()));

        // Also with the focus in the view, and from the voice lines.
        rig.toggle();
        v.setFocus();
        QTest::keyClick(&v, Qt::Key_Escape);
        QVERIFY(!p->isVisible());
        rig.toggle();
        p->lines()->setFocus();
        QTest::keyClick(p->lines(), Qt::Key_Escape);
        QVERIFY(!p->isVisible());
        rig.toggle();
        QCOMPARE(p->nameBox()->text(), QStringLiteral("tom"));
    }

    // Return or Enter on a focused button presses it; Return in the name or
    // calendar field saves; Return in the voice lines breaks the line.
    void returnPressesAndSaves_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("done");
        QTest::newRow("Return on save") << "saveLines" << int(Qt::Key_Return) << "saved";
        QTest::newRow("Enter on save") << "saveLines" << int(Qt::Key_Enter) << "saved";
        QTest::newRow("Return on reset") << "resetLines" << int(Qt::Key_Return) << "reset";
        QTest::newRow("Return on help") << "calHelpBtn" << int(Qt::Key_Return) << "help";
        QTest::newRow("Return in name") << "nameBox" << int(Qt::Key_Return) << "saved";
        QTest::newRow("Enter in calendar") << "calBox" << int(Qt::Key_Enter) << "saved";
        QTest::newRow("Return in lines") << "lines" << int(Qt::Key_Return) << "typed";
    }
    void returnPressesAndSaves()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QString, done);
        EditorRig rig;
        fillStore(rig.store);
        PetView& v = rig.openEditor();
        EditorPanel* p = rig.panel;
        p->nameBox()->setText("felix");
        auto* w = p->findChild<QWidget*>(control);
        w->setFocus(Qt::TabFocusReason);
        const Qt::KeyboardModifiers mods = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyClick(w, Qt::Key(key), mods);
        const QString name = v.core().state().CAT_NAME;
        const QString happened = name == "felix" ? "saved"
                                 : name == "wumble" ? "reset"
                                 : p->calHelp()->isVisible() ? "help"
                                 : p->lines()->toPlainText().count('\n') == 2 ? "typed"
                                                                               : "nothing";
        QCOMPARE(happened, done);
        QCOMPARE(p->isVisible(), done != "saved");
    }

    void nameHoldsSixteenUnits()
    {
        EditorRig rig;
        rig.openEditor();
        QLineEdit* name = rig.panel->nameBox();
        name->clear();
        QTest::mouseClick(name, Qt::LeftButton);
        QTest::keyClicks(name, "abcdefghijklmnopq");
        QCOMPARE(name->text(), QStringLiteral("abcdefghijklmnop"));

        name->clear();
        QGuiApplication::clipboard()->setText("ABCDEFGHIJKLMNOPQRST");
        name->paste();
        QCOMPARE(name->text(), QStringLiteral("ABCDEFGHIJKLMNOP"));

        // Counted in UTF-16 units; a cut never leaves half a character.
        name->clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("a") + QString(QStringLiteral("\U0001F431")).repeated(9));
        name->paste();
        QCOMPARE(name->text(), QStringLiteral("a") + QString(QStringLiteral("\U0001F431")).repeated(7));
    }

    void save_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("smart");
        QTest::addColumn<QStringList>("phrases");
        QTest::addColumn<QString>("catName");
        QTest::addColumn<QString>("icsUrl");
        const QString url = "https://cal.example/secret.ics";
        QTest::newRow("blank lines") << " \n\t\n\r\n  " << "tom" << url << false << DEFAULT_PHRASES() << "tom" << url;
        QTest::newRow("spaced lines")
            << "  hello there  \r\n\n  mew\r  mew \n" << "tom" << url << false << QStringList{"hello there", "mew", "mew"}
            << "tom" << url;
        QTest::newRow("blank name") << "one" << "  " << url << false << QStringList{"one"} << "wumble" << url;
        QTest::newRow("spaced name and url")
            << "one" << " tom  cat " << "  https://cal.example/new.ics\t" << false << QStringList{"one"} << "tom  cat"
            << "https://cal.example/new.ics";
        QTest::newRow("smart lines on") << "one" << "tom" << url << true << QStringList{"one"} << "tom" << url;
        QTest::newRow("empty calendar") << "one" << "tom" << "" << false << QStringList{"one"} << "tom" << "";
    }
    void save()
    {
        QFETCH(QString, lines);
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(bool, smart);
        QFETCH(QStringList, phrases);
        QFETCH(QString, catName);
        QFETCH(QString, icsUrl);
        EditorRig rig;
        fillStore(rig.store);
        // Today's fact is cached, so the view starts with one.
        const LocalTime today = rig.time.local(rig.time.nowMs());
        rig.store.values.insert(factKey(today.month, today.day), QStringLiteral("on this day in 1969: a moon walk."));
        PetView& v = rig.openEditor();
        auto& s = v.core().state();
        s.nextEvents = {{"dentist", rig.time.nowMs() + 3600000}};
        s.bg = 2;
        const auto fact = s.dayFact;
        QCOMPARE(fact, QStringLiteral("on this day in 1969: a moon walk."));
        EditorPanel* p = rig.panel;
        p->lines()->setPlainText(lines);
        p->nameBox()->setText(name);
        p->calBox()->setText(url);
        p->smartBox()->setChecked(smart);
        const int draws = v.core().drawCount();
        rig.save();

        // Live values and the store, all four keys written.
        QCOMPARE(s.PHRASES, phrases);
        QCOMPARE(s.CAT_NAME, catName);
        QCOMPARE(s.ICS_URL, icsUrl);
        QCOMPARE(s.SMART_ON, smart);
        QCOMPARE(rig.store.values.value("phrases"), phrasesJson(phrases));
        QCOMPARE(rig.store.values.value("catName"), catName);
        QVERIFY(rig.store.values.contains("icsUrl"));
        QCOMPARE(rig.store.values.value("icsUrl"), icsUrl);
        QCOMPARE(rig.store.values.contains("smartOff"), !smart);
        if (!smart)
            QCOMPARE(rig.store.values.value("smartOff"), QStringLiteral("1"));
        QCOMPARE(rig.store.values.value("fact-3-7"), QStringLiteral("1876: a telephone."));
        // An empty calendar empties the events at once; another one is
        // fetched (and, failing here, gives none).
        if (icsUrl.isEmpty())
            QVERIFY(s.nextEvents.isEmpty());

        // Hidden, redrawn, and a new line said for 2500 ms.
        QVERIFY(!p->isVisible());
        QCOMPARE(v.core().drawCount(), draws + 1);
        QVERIFY(v.bubble()->isVisible());
        QVERIFY(phrases.contains(v.bubble()->text()));
        // The looks and the day fact are not the editor's.
        QCOMPARE(s.bg, 2);
        QCOMPARE(s.dayFact, fact);

        // A restart reads what was saved.
        PetView again(rig.time, rig.rng, rig.store, &rig.bridge);
        again.startNow();
        QCOMPARE(again.core().state().PHRASES, phrases);
        QCOMPARE(again.core().state().CAT_NAME, catName);
        QCOMPARE(again.core().state().ICS_URL, icsUrl);
        QCOMPARE(again.core().state().SMART_ON, smart);
    }

    void closingDropsEditsAndReopeningShowsSaved()
    {
        EditorRig rig;
        fillStore(rig.store);
        rig.openEditor();
        EditorPanel* p = rig.panel;
        p->nameBox()->setText("edited");
        p->lines()->setPlainText("edited");
        p->smartBox()->setChecked(true);
        rig.help();
        rig.toggle();  // closes
        QVERIFY(!p->isVisible());
        QCOMPARE(rig.view->core().state().CAT_NAME, QStringLiteral("tom"));
        rig.toggle();  // opens again, from the live settings
        QCOMPARE(p->nameBox()->text(), QStringLiteral("tom"));
        QCOMPARE(p->lines()->toPlainText(), QStringLiteral("one\ntwo"));
        QVERIFY(!p->smartBox()->isChecked());
        QVERIFY(p->calHelp()->isHidden());

        p->nameBox()->setText("felix");
        p->lines()->setPlainText("a\n\nb");
        rig.save();
        rig.toggle();
        QVERIFY(p->isVisible());
        QCOMPARE(p->nameBox()->text(), QStringLiteral("felix"));
        QCOMPARE(p->lines()->toPlainText(), QStringLiteral("a\nb"));
    }

    void reset()
    {
        EditorRig rig;
        fillStore(rig.store);
        PetView& v = rig.openEditor();
        auto& s = v.core().state();
        s.nextEvents = {{"dentist", rig.time.nowMs() + 3600000}};
        EditorPanel* p = rig.panel;
        rig.help();
        p->nameBox()->setText("edited");
        const int draws = v.core().drawCount();
        rig.reset();

        QCOMPARE(rig.store.values.keys(), QStringList{"fact-3-7"});
        QCOMPARE(s.PHRASES, DEFAULT_PHRASES());
        QCOMPARE(s.CAT_NAME, QStringLiteral("wumble"));
        QVERIFY(s.ICS_URL.isEmpty());
        QVERIFY(s.nextEvents.isEmpty());
        QVERIFY(s.SMART_ON);
        QCOMPARE(p->lines()->toPlainText(), DEFAULT_PHRASES().join('\n'));
        QCOMPARE(p->nameBox()->text(), QStringLiteral("wumble"));
        QVERIFY(p->calBox()->text().isEmpty());
        QVERIFY(p->smartBox()->isChecked());
        // The panel and the help note stay; no bubble; one redraw.
        QVERIFY(p->isVisible());
        QVERIFY(p->calHelp()->isVisible());
        QVERIFY(!v.bubble()->isVisible());
        QCOMPARE(v.core().drawCount(), draws + 1);

        PetView again(rig.time, rig.rng, rig.store, &rig.bridge);
        again.startNow();
        QCOMPARE(again.core().state().PHRASES, DEFAULT_PHRASES());
        QCOMPARE(again.core().state().CAT_NAME, QStringLiteral("wumble"));
        QVERIFY(again.core().state().SMART_ON);
    }

    void smartLabelToggles()
    {
        EditorRig rig;
        rig.openEditor();
        QCheckBox* box = rig.panel->smartBox();
        QVERIFY(box->isChecked());
        // A click on the text, well right of the box.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 10, box->height() / 2));
        QVERIFY(!box->isChecked());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QVERIFY(box->isChecked());
    }

    void helpNote()
    {
        EditorRig rig;
        rig.openEditor();
        rig.settle();
        EditorPanel* p = rig.panel;
        QWidget* note = p->calHelp();
        const int before = p->lines()->height();
        QVERIFY(note->isHidden());

        rig.help();
        rig.settle();
        QVERIFY(note->isVisible());
        savePicture(rig.grab(), "panel-help");
        // Between the calendar row and the smart row.
        const auto y = [&](QWidget* w) { return w->mapTo(p, QPoint(0, 0)).y(); };
        QCOMPARE(y(note), y(p->calBox()) + p->calBox()->height() + 6);
        QCOMPARE(y(p->smartBox()), y(note) + note->height() + 6);
        // Its paragraph wraps to several 15-pixel lines inside its box.
        QVERIFY(note->height() > 3 * 15 + 12);
        QCOMPARE((note->height() - 12) % 15, 0);
        // The voice lines give up the note's height and a gap, as far as
        // they can keep one line of their own; the rest scrolls.
        const int shorter = before - (note->height() + 6);
        QCOMPARE(p->lines()->height(), std::max(p->lines()->minimumHeight(), shorter));
        auto* area = p->findChild<QScrollArea*>("panelContent");
        auto* bar = p->findChild<QScrollBar*>("panelScroll");
        QVERIFY(area && bar);
        QCOMPARE(bar->isVisible(), shorter < p->lines()->minimumHeight());
        if (bar->isVisible()) {
            bar->setValue(bar->maximum());
            const QRect save(p->saveLines()->mapTo(area->viewport(), QPoint(0, 0)), p->saveLines()->size());
            QVERIFY(area->viewport()->rect().contains(save));
            savePicture(rig.grab(), "panel-help-scrolled");
        }

        rig.help();
        rig.settle();
        QVERIFY(note->isHidden());
        QCOMPARE(p->lines()->height(), before);
        QVERIFY(!bar->isVisible());

        // Every toggle of the panel hides it.
        rig.help();
        rig.toggle();
        rig.toggle();
        QVERIFY(note->isHidden());
    }

    void linesScrollAndWrap()
    {
        EditorRig rig;
        rig.openEditor();
        QPlainTextEdit* lines = rig.panel->lines();
        QStringList many;
        for (int i = 0; i < 30; ++i)
            many.append(QString("line %1").arg(i));
        lines->setPlainText(many.join('\n'));
        rig.settle();
        QVERIFY(lines->verticalScrollBar()->maximum() > 0);
        QCOMPARE(lines->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    void savedBubbleShowsAbovePanelPlace()
    {
        // The bubble lies under an open panel; save hides the panel first.
        EditorRig rig;
        PetView& v = rig.openEditor();
        v.core().showBubble("under", 10000);
        QVERIFY(v.bubble()->isVisible());
        QVERIFY(v.panel()->geometry().contains(v.bubble()->geometry()));
        rig.save();
        QVERIFY(!v.panel()->isVisible());
        QVERIFY(v.bubble()->isVisible());
    }
};

QTEST_MAIN(TstEditor)
#include "tst_editor.moc"
