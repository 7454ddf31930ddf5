// SPDX-License-Identifier: MIT
// The hover controls in a shown view: where the columns and their items sit,
// what the swatches show, their tooltips and pointers, what a click sets,
// key b and where the focus blocks it, the hover reveal, the stacking of the
// overlays (also when made after the window shows), the close glyph and
// moving the window by the drag strip.
// Pictures land in <build>/pictures/controls/.
#include "support/Rig.h"
#include "view/cat/Sprites.h"
#include "view/controls/CloseGlyph.h"
#include "view/controls/DragStrip.h"
#include "view/editor/EditorPanel.h"
#include "view/controls/Swatches.h"
#include "view/controls/ToolColumns.h"
#include "view/speech/SpeechBubble.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace wumble;
using namespace wumble::test;

namespace {

QRect inView(QWidget* w, PetView& v)
{
    return QRect(w->mapTo(&v, QPoint(0, 0)), w->size());
}

QColor rgb(Color c)
{
    return QColor(c.r, c.g, c.b);
}

// Sends a key press with an exact text, as the window system delivers it: to
// the focus widget (or the view), propagating up while nobody takes it.
void pressKey(PetView& v, int key, const QString& text, Qt::KeyboardModifiers mods = {}, bool repeat = false)
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &v;
    QKeyEvent press(QEvent::KeyPress, key, mods, text, repeat);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text, repeat);
    QApplication::sendEvent(target, &release);
}

// A mouse event on the drag strip at a point given in screen coordinates.
void strip(DragStrip* s, QEvent::Type type, QPointF global, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, s->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(s, &e);
}

// Where the focus is and whether the columns show, as "<object> shown|hidden"
// ("view" for the view itself).
QString focusAndColumns(PetView& v)
{
    QWidget* f = QApplication::focusWidget();
    const QString name = f == &v ? QStringLiteral("view") : f ? f->objectName() : QStringLiteral("nothing");
    const bool left = v.tools()->left()->isVisible();
    if (left != v.tools()->right()->isVisible())
        return name + QStringLiteral(" one column");
    return name + (left ? QStringLiteral(" shown") : QStringLiteral(" hidden"));
}

// What the buttons choose and open, in one line.
QString outcome(PetView& v)
{
    const auto& s = v.core().state();
    return QStringLiteral("design %1 cat %2 bg %3 weather %4 panel %5 window %6")
        .arg(s.design)
        .arg(s.cat)
        .arg(s.bg)
        .arg(s.weather)
        .arg(v.findChild<EditorPanel*>() && v.findChild<EditorPanel*>()->isVisible() ? "open" : "closed")
        .arg(v.isVisible() ? "shown" : "closed");
}

}  // namespace

class TstControls : public QObject {
    Q_OBJECT
private slots:
    void geometry_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("uiL") << "uiL" << QRect(4, 24, 36, 168);
        for (int i = 0; i < 3; ++i)
            QTest::addRow("design %d", i) << QString("design%1").arg(i) << QRect(15, 30 + 18 * i, 14, 14);
        for (int i = 0; i < 4; ++i)
            QTest::addRow("fur %d", i) << QString("cat%1").arg(i) << QRect(15, 92 + 18 * i, 14, 14);
        QTest::newRow("editor button") << "editorButton" << QRect(9, 172, 26, 14);
        QTest::newRow("uiR") << "uiR" << QRect(292, 24, 24, 142);
        for (int i = 0; i < 3; ++i)
            QTest::addRow("scene %d", i) << QString("bg%1").arg(i) << QRect(297, 30 + 18 * i, 14, 14);
        for (int i = 0; i < 4; ++i)
            QTest::addRow("weather %d", i) << QString("weather%1").arg(i) << QRect(297, 92 + 18 * i, 14, 14);
        QTest::newRow("drag strip") << "drag" << QRect(0, 0, 320, 18);
        QTest::newRow("panel") << "panel" << QRect(16, 22, 288, 188);
    }
    void geometry()
    {
        QFETCH(QString, id);
        QFETCH(QRect, rect);
        ViewRig rig;
        PetView& v = rig.open();
        v.panel();  // made on first use
        auto* w = v.findChild<QWidget*>(id);
        QVERIFY(w);
        QCOMPARE(inView(w, v), rect);
    }

    // The program shows its window before it makes the overlays: they come
    // out as when made with the view (the same widgets in the same stacking,
    // places and visibility), and so does the picture.
    void overlaysMadeAfterShowingMatchTheUsualOnes()
    {
        const auto describe = [](PetView& v) {
            QStringList out;
            for (QWidget* w : v.findChildren<QWidget*>()) {
                const QRect g = w->geometry();
                out << QStringLiteral("%1 '%2' %3,%4 %5x%6 %7")
                           .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                           .arg(g.x())
                           .arg(g.y())
                           .arg(g.width())
                           .arg(g.height())
                           .arg(w->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
            }
            return out;
        };
        ViewRig usual;
        PetView& a = usual.open();

        ViewRig late;
        late.view = std::make_unique<PetView>(late.time, late.rng, late.store, &late.bridge, nullptr,
                                              PetView::Overlays::AtPrepare);
        PetView& b = *late.view;
        b.setFixedSize(320, 240);
        b.move(100, 100);
        b.show();
        QVERIFY(b.findChildren<QWidget*>().isEmpty());
        b.prepare();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        b.startNow();

        QCOMPARE(describe(b), describe(a));
        QCOMPARE(late.grab(), usual.grab());
    }

    void closeGlyphBox()
    {
        ViewRig rig;
        PetView& v = rig.open();
        const QRect r = inView(v.closeGlyph(), v);
        QCOMPARE(r.x() + r.width(), 316);
        QCOMPARE(r.y(), 2);
        QVERIFY(r.width() >= 8 && r.height() >= 14);
    }

    void tooltipsAndPointers_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("tooltip");
        const char* designs[] = {"classic", "loaf", "longhair"};
        for (int i = 0; i < 3; ++i)
            QTest::addRow("design %d", i) << QString("design%1").arg(i) << designs[i];
        const char* furs[] = {"ginger cat", "gray cat", "black cat", "snow cat"};
        for (int i = 0; i < 4; ++i)
            QTest::addRow("fur %d", i) << QString("cat%1").arg(i) << furs[i];
        const char* scenes[] = {"room", "night", "meadow"};
        for (int i = 0; i < 3; ++i)
            QTest::addRow("scene %d", i) << QString("bg%1").arg(i) << scenes[i];
        const char* weathers[] = {"sunny", "cloudy", "rainy", "sunshower"};
        for (int i = 0; i < 4; ++i)
            QTest::addRow("weather %d", i) << QString("weather%1").arg(i) << weathers[i];
        QTest::newRow("editor button") << "editorButton" << "edit voice lines";
        QTest::newRow("close glyph") << "close" << "quit";
        QTest::newRow("help button") << "calHelpBtn" << "how to get this";
    }
    void tooltipsAndPointers()
    {
        QFETCH(QString, id);
        ViewRig rig;
        PetView& v = rig.open();
        v.panel();  // made on first use
        auto* w = v.findChild<QWidget*>(id);
        QVERIFY(w);
        QTEST(w->toolTip(), "tooltip");
        QCOMPARE(w->cursor().shape(), Qt::PointingHandCursor);
    }

    // Faces, borders and the editor icon, read from the window's picture.
    void faces()
    {
        ViewRig rig;
        PetView& v = rig.open();
        rig.enter();
        // A fur other than ginger: the previews must stay in base colours.
        QTest::mouseClick(v.tools()->swatch(LookField::Cat, 2), Qt::LeftButton);
        const QImage img = rig.grab();
        savePicture(img, "columns");

        auto interior = [&](QWidget* w) { return inView(w, v).adjusted(2, 2, -2, -2); };
        const QColor border = rgb(C("#fff8ec"));
        for (auto* b : v.findChildren<FaceButton*>()) {
            const QRect r = inView(b, v);
            for (int i = 0; i < r.width(); ++i) {
                QCOMPARE(img.pixelColor(r.x() + i, r.y()), border);
                QCOMPARE(img.pixelColor(r.x() + i, r.bottom() - 1), border);
            }
        }

        const Color furs[] = {C("#e69a52"), C("#9aa0a8"), C("#55505a"), C("#f0e9da")};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(img.pixelColor(interior(v.tools()->swatch(LookField::Cat, i)).center()), rgb(furs[i]));
        const Color scenes[] = {C("#c39a76"), C("#232342"), C("#9ec46a")};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(img.pixelColor(interior(v.tools()->swatch(LookField::Bg, i)).center()), rgb(scenes[i]));
        const Color weathers[] = {C("#ffdd57"), C("#9aa5ad"), C("#4a7dc9")};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(img.pixelColor(interior(v.tools()->swatch(LookField::Weather, i)).center()), rgb(weathers[i]));

        // Sunshower: x + y below 9 is sun, above 9 is rain.
        const QRect sun = interior(v.tools()->swatch(LookField::Weather, 3));
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                if (x + y == 9)
                    continue;
                QCOMPARE(img.pixelColor(sun.x() + x, sun.y() + y), rgb(x + y < 9 ? C("#ffdd57") : C("#4a7dc9")));
            }

        // Previews: every opaque image pixel shows unblended, one per face
        // pixel, sampled at the centres.
        const int picks[10] = {1, 4, 8, 11, 14, 17, 20, 24, 27, 30};
        for (int d = 0; d < 3; ++d) {
            const QImage preview = designPreview(d);
            const QRect face = interior(v.tools()->swatch(LookField::Design, d));
            int opaque = 0;
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x) {
                    const QColor want = preview.pixelColor(picks[x], picks[y]);
                    if (want.alpha() == 255) {
                        ++opaque;
                        QCOMPARE(img.pixelColor(face.x() + x, face.y() + y), want);
                    }
                }
            QVERIFY(opaque > 20);
        }

        // The editor icon at twice its size: dark outline, light text box,
        // dots of outline.
        const QRect icon = interior(v.tools()->editorButton());
        QCOMPARE(icon.size(), QSize(22, 10));
        const char* rows[] = {"KKKKKKKKKKK", "KWWWWWWWWWK", "KWWKWKWKWWK", "KKKKKKKKKKK", ".KK........"};
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 11; ++x) {
                if (rows[y][x] == '.')
                    continue;
                const QColor want = rgb(rows[y][x] == 'K' ? C("#3a2d26") : C("#fff8ec"));
                for (int d = 0; d < 4; ++d)
                    QCOMPARE(img.pixelColor(icon.x() + 2 * x + d % 2, icon.y() + 2 * y + d / 2), want);
            }
    }

    void swatchClicks_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("index");
        const int counts[] = {3, 4, 3, 4};
        const char* names[] = {"design", "cat", "bg", "weather"};
        for (int f = 0; f < 4; ++f)
            for (int i = 0; i < counts[f]; ++i)
                QTest::addRow("%s %d", names[f], i) << f << i;
    }
    void swatchClicks()
    {
        QFETCH(int, field);
        QFETCH(int, index);
        ViewRig rig;
        PetView& v = rig.open();
        rig.enter();
        auto& s = v.core().state();
        // Start every field away from the index clicked.
        s.design = s.cat = s.bg = s.weather = index == 1 ? 2 : 1;
        const int draws = v.core().drawCount();
        QTest::mouseClick(v.tools()->swatch(LookField(field), index), Qt::LeftButton);
        const int got[] = {s.design, s.cat, s.bg, s.weather};
        QCOMPARE(got[field], index);
        for (int f = 0; f < 4; ++f)
            if (f != field)
                QCOMPARE(got[f], index == 1 ? 2 : 1);
        QCOMPARE(v.core().drawCount(), draws + 1);
        // Nothing stored, the columns stay.
        QVERIFY(rig.store.values.isEmpty());
        QVERIFY(v.tools()->left()->isVisible());
        // The chosen swatch again still redraws.
        QTest::mouseClick(v.tools()->swatch(LookField(field), index), Qt::LeftButton);
        QCOMPARE(v.core().drawCount(), draws + 2);
    }

    void sceneAndWeatherIndependent()
    {
        ViewRig rig;
        PetView& v = rig.open();
        rig.enter();
        for (int b = 0; b < 3; ++b)
            for (int w = 0; w < 4; ++w) {
                QTest::mouseClick(v.tools()->swatch(LookField::Bg, b), Qt::LeftButton);
                QTest::mouseClick(v.tools()->swatch(LookField::Weather, w), Qt::LeftButton);
                QCOMPARE(v.core().state().bg, b);
                QCOMPARE(v.core().state().weather, w);
            }
    }

    void sceneKey_data()
    {
        QTest::addColumn<QString>("focus");  // object name, or "" for none
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mods");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<int>("bg");
        const int none = Qt::NoModifier;
        QTest::newRow("no focus") << "" << "b" << none << false << 1;
        QTest::newRow("auto-repeat") << "" << "b" << none << true << 1;
        QTest::newRow("Ctrl+b") << "" << "\x02" << int(Qt::ControlModifier) << false << 1;
        QTest::newRow("Alt+b") << "" << "b" << int(Qt::AltModifier) << false << 1;
        QTest::newRow("Shift+b") << "" << "B" << int(Qt::ShiftModifier) << false << 0;
        QTest::newRow("Caps Lock") << "" << "B" << none << false << 0;
        QTest::newRow("swatch after a click") << "weather2" << "b" << none << false << 1;
        QTest::newRow("editor button") << "editorButton" << "b" << none << false << 1;
        QTest::newRow("save button") << "saveLines" << "b" << none << false << 1;
        QTest::newRow("reset button") << "resetLines" << "b" << none << false << 1;
        QTest::newRow("help button") << "calHelpBtn" << "b" << none << false << 1;
        QTest::newRow("name field") << "nameBox" << "b" << none << false << 0;
        QTest::newRow("calendar field") << "calBox" << "b" << none << false << 0;
        QTest::newRow("voice lines") << "lines" << "b" << none << false << 0;
        QTest::newRow("smart-lines switch") << "smartBox" << "b" << none << false << 0;
        QTest::newRow("Ctrl+b in the name field") << "nameBox" << "\x02" << int(Qt::ControlModifier) << false << 0;
    }
    void sceneKey()
    {
        QFETCH(QString, focus);
        QFETCH(QString, text);
        QFETCH(int, mods);
        QFETCH(bool, repeat);
        ViewRig rig;
        PetView& v = rig.open();
        rig.enter();
        QTest::mouseClick(v.tools()->editorButton(), Qt::LeftButton);  // the panel is open
        QVERIFY(v.panel()->isVisible());
        if (!focus.isEmpty()) {
            auto* w = v.findChild<QWidget*>(focus);
            QVERIFY(w);
            if (qobject_cast<FaceButton*>(w) && focus != "editorButton")
                QTest::mouseClick(w, Qt::LeftButton);  // a swatch holds the focus after its click
            else
                w->setFocus(Qt::MouseFocusReason);
            QCOMPARE(QApplication::focusWidget(), w);
        }
        auto& s = v.core().state();
        s.bg = 0;
        const int draws = v.core().drawCount();
        pressKey(v, Qt::Key_B, text, Qt::KeyboardModifiers(mods), repeat);
        QTEST(s.bg, "bg");
        QCOMPARE(v.core().drawCount(), draws + s.bg);
        if (focus == "nameBox" && text == "b")
            QCOMPARE(v.panel()->nameBox()->text(), QStringLiteral("wumbleb"));
        if (focus == "lines")
            QVERIFY(v.panel()->lines()->toPlainText().contains('b'));
    }

    void sceneKeyCycles()
    {
        ViewRig rig;
        PetView& v = rig.open();
        const QImage room = rig.grab();
        QList<int> seen;
        for (int i = 0; i < 3; ++i) {
            pressKey(v, Qt::Key_B, "b");
            seen.append(v.core().state().bg);
        }
        QCOMPARE(seen, (QList<int>{1, 2, 0}));
        pressKey(v, Qt::Key_B, "b");
        QVERIFY(rig.grab() != room);  // the night shows at once
    }

    void typingBThenClickingASwatch()
    {
        ViewRig rig;
        PetView& v = rig.open();
        rig.enter();
        QTest::mouseClick(v.tools()->editorButton(), Qt::LeftButton);
        QTest::mouseClick(v.panel()->nameBox(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), v.panel()->nameBox());
        pressKey(v, Qt::Key_B, "b");
        QCOMPARE(v.core().state().bg, 0);
        // The weather swatches' left edges stick out beside the open panel.
        QTest::mouseClick(v.tools()->swatch(LookField::Weather, 1), Qt::LeftButton, {}, QPoint(2, 7));
        QCOMPARE(v.core().state().weather, 1);
        pressKey(v, Qt::Key_B, "b");
        QCOMPARE(v.core().state().bg, 1);
    }


    // With the editor closed, Tab and Shift+Tab go from the view through the
    // swatches, the editor button and the close glyph, and back to the view.
    // The columns show while one of their buttons holds the focus, as they do
    // while the pointer is in the window.
    void tabReachesEveryControl_data()
    {
        QTest::addColumn<bool>("forward");
        QStringList order;
        for (const char* f : {"design", "cat"})
            for (int i = 0; i < (f == QLatin1String("design") ? 3 : 4); ++i)
                order << QString("%1%2 shown").arg(f).arg(i);
        order << "editorButton shown";
        for (const char* f : {"bg", "weather"})
            for (int i = 0; i < (f == QLatin1String("bg") ? 3 : 4); ++i)
                order << QString("%1%2 shown").arg(f).arg(i);
        order << "close hidden" << "view hidden";
        QTest::addColumn<QStringList>("want");
        QTest::newRow("Tab") << true << order;
        QStringList back(order.rbegin() + 1, order.rend());
        back << "view hidden";
        QTest::newRow("Shift+Tab") << false << back;
    }
    void tabReachesEveryControl()
    {
        QFETCH(bool, forward);
        QFETCH(QStringList, want);
        ViewRig rig;
        PetView& v = rig.open();
        const QImage untouched = rig.grab();
        // The window made active gives the focus to the view, not to the
        // first control that takes it.
        QCOMPARE(focusAndColumns(v), QStringLiteral("view hidden"));
        QStringList got;
        for (qsizetype i = 0; i < want.size(); ++i) {
            if (forward)
                pressKey(v, Qt::Key_Tab, "\t");
            else
                pressKey(v, Qt::Key_Backtab, "", Qt::ShiftModifier);
            got << focusAndColumns(v);
        }
        QCOMPARE(got, want);
        // Back on the view, the picture is as before the first Tab.
        QCOMPARE(rig.grab(), untouched);
    }

    // Space, Return and Enter press the button that holds the focus.
    void keysPressTheFocusedButton_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("outcome");
        const QString base = "design 0 cat 0 bg 0 weather 0 panel closed window shown";
        QTest::newRow("Space on a scene") << "bg2" << int(Qt::Key_Space) << QString(base).replace("bg 0", "bg 2");
        QTest::newRow("Return on a fur") << "cat3" << int(Qt::Key_Return) << QString(base).replace("cat 0", "cat 3");
        QTest::newRow("Enter on a weather")
            << "weather3" << int(Qt::Key_Enter) << QString(base).replace("weather 0", "weather 3");
        QTest::newRow("Return on a design")
            << "design1" << int(Qt::Key_Return) << QString(base).replace("design 0", "design 1");
        QTest::newRow("Return on the editor button")
            << "editorButton" << int(Qt::Key_Return) << QString(base).replace("panel closed", "panel open");
        QTest::newRow("Space on the close glyph")
            << "close" << int(Qt::Key_Space) << QString(base).replace("window shown", "window closed");
        QTest::newRow("Escape does nothing") << "bg2" << int(Qt::Key_Escape) << base;
    }
    void keysPressTheFocusedButton()
    {
        QFETCH(QString, id);
        QFETCH(int, key);
        ViewRig rig;
        PetView& v = rig.open();
        auto* w = v.findChild<QWidget*>(id);
        QVERIFY(w);
        w->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), w);
        const QString text = key == Qt::Key_Space ? " " : key == Qt::Key_Escape ? "\x1b" : "\r";
        pressKey(v, key, text, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QTEST(outcome(v), "outcome");
    }

    // The keyboard's focus and the pointer share the columns: a click leaves
    // no focus that keeps them, a key does; key b still steps the scene, and
    // the window going and coming back hides and shows them.
    void keyboardFocusAndHover()
    {
        ViewRig rig;
        PetView& v = rig.open();
        const QImage outside = rig.grab();
        // A click on a swatch: once the pointer leaves, nothing shows of it.
        rig.enter();
        const QImage inside = rig.grab();
        FaceButton* room = v.tools()->swatch(LookField::Bg, 0);
        QTest::mouseClick(room, Qt::LeftButton);
        QCOMPARE(rig.grab(), inside);  // no focus colour after a click
        rig.leave();
        QCOMPARE(focusAndColumns(v), QStringLiteral("view hidden"));
        QCOMPARE(rig.grab(), outside);
        // So too when the window is not active as the pointer leaves: made
        // active again, it gives the focus to the view, not to a control.
        QWidget other;
        other.show();
        rig.enter();
        QTest::mouseClick(room, Qt::LeftButton);
        QApplication::setActiveWindow(&other);
        rig.leave();
        QApplication::setActiveWindow(&v);
        QCOMPARE(focusAndColumns(v), QStringLiteral("view hidden"));

        // Tab to the first swatch; the pointer comes and goes: they stay.
        pressKey(v, Qt::Key_Tab, "\t");
        QCOMPARE(focusAndColumns(v), QStringLiteral("design0 shown"));
        rig.enter();
        rig.leave();
        QCOMPARE(focusAndColumns(v), QStringLiteral("design0 shown"));
        // The focus colour is on the focused swatch's border and nowhere else.
        FaceButton* design0 = v.tools()->swatch(LookField::Design, 0);
        const QRect ring = inView(design0, v);
        rig.enter();  // the strip's dots as in the picture from inside
        const QImage focused = rig.grab();
        rig.leave();
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                const bool border = ring.contains(x, y) && !ring.adjusted(2, 2, -2, -2).contains(x, y);
                if (border)
                    QCOMPARE(QColor(focused.pixel(x, y)), QColor(KEY_FOCUS_COLOR));
                else if (focused.pixel(x, y) != inside.pixel(x, y))
                    QFAIL(qPrintable(QString("pixel %1,%2 changed").arg(x).arg(y)));
            }
        pressKey(v, Qt::Key_B, "b");
        QCOMPARE(v.core().state().bg, 1);
        QCOMPARE(focusAndColumns(v), QStringLiteral("design0 shown"));

        // Another window takes the keyboard: the columns go, and come back
        // with the focus.
        QApplication::setActiveWindow(&other);
        QCOMPARE(v.tools()->left()->isVisible(), false);
        QApplication::setActiveWindow(&v);
        QCOMPARE(focusAndColumns(v), QStringLiteral("design0 shown"));

        // A click on the cat takes the focus away (the view takes it in the
        // program; here it is given): hidden again.
        v.setFocus(Qt::MouseFocusReason);
        QCOMPARE(focusAndColumns(v), QStringLiteral("view hidden"));
    }

    // The close glyph shows the focus colour while Tab holds it there.
    void closeGlyphFocusColour()
    {
        ViewRig rig;
        PetView& v = rig.open();
        const QImage plain = rig.grab();
        pressKey(v, Qt::Key_Backtab, "", Qt::ShiftModifier);
        QCOMPARE(focusAndColumns(v), QStringLiteral("close hidden"));
        const QImage focused = rig.grab();
        const QRect box = inView(v.closeGlyph(), v);
        bool coloured = false;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                if (!box.contains(x, y))
                    QCOMPARE(focused.pixel(x, y), plain.pixel(x, y));
                else if (focused.pixel(x, y) != plain.pixel(x, y))
                    coloured = true;
            }
        QVERIFY(coloured);
    }

    void hover()
    {
        ViewRig rig;
        PetView& v = rig.open();
        const QImage outside = rig.grab();
        QVERIFY(!v.tools()->left()->isVisible());
        QVERIFY(!v.tools()->right()->isVisible());
        QVERIFY(v.closeGlyph()->isVisible());
        // No dots: the strip shows the surface as it is.
        QCOMPARE(outside.copy(0, 0, 300, 18), v.core().surface().image().convertToFormat(QImage::Format_RGB32).copy(0, 0, 300, 18));

        rig.enter();
        QVERIFY(v.tools()->left()->isVisible());
        QVERIFY(v.tools()->right()->isVisible());
        const QImage inside = rig.grab();
        savePicture(inside, "inside");
        // The dots: lighter pixels centred on the strip's first line.
        const QImage surface = v.core().surface().image().convertToFormat(QImage::Format_RGB32);
        QRect dots;
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 320; ++x)
                if (inside.pixel(x, y) != surface.pixel(x, y) && !inView(v.closeGlyph(), v).contains(x, y))
                    dots |= QRect(x, y, 1, 1);
        QVERIFY(!dots.isEmpty());
        QVERIFY2(qAbs(dots.center().x() - 160) <= 1, qPrintable(QString::number(dots.center().x())));
        QVERIFY(dots.top() >= 2 && dots.bottom() < 12);
        QVERIFY(dots.width() > 20 && dots.width() < 40);

        // Moving over the panel and the columns keeps them; leaving hides.
        QTest::mouseClick(v.tools()->editorButton(), Qt::LeftButton);
        QTest::mouseMove(v.panel(), QPoint(100, 100));
        QTest::mouseMove(v.tools()->swatch(LookField::Weather, 0), QPoint(3, 3));
        QVERIFY(v.tools()->left()->isVisible());
        rig.leave();
        QVERIFY(!v.tools()->left()->isVisible());
        QVERIFY(!v.tools()->right()->isVisible());
        QCOMPARE(rig.grab().copy(0, 0, 280, 18), surface.copy(0, 0, 280, 18));
    }

    // Bottom to top: surface, drag strip, bubble, uiL, uiR, panel, close.
    void stacking()
    {
        ViewRig rig;
        PetView& v = rig.open();
        v.panel();  // made on first use
        QList<QWidget*> order;
        for (QObject* o : v.children())
            if (auto* w = qobject_cast<QWidget*>(o))
                order.append(w);
        const QList<QWidget*> want = {v.dragStrip(), v.bubble(), v.tools()->left(), v.tools()->right(), v.panel(),
                                      v.closeGlyph()};
        int last = -1;
        for (QWidget* w : want) {
            const int at = int(order.indexOf(w));
            QVERIFY2(at > last, qPrintable(w->objectName()));
            last = at;
        }
        // Where they overlap, the upper one takes the click.
        rig.enter();
        QTest::mouseClick(v.tools()->editorButton(), Qt::LeftButton);
        QCOMPARE(v.childAt(311, 9), v.closeGlyph());
        QCOMPARE(v.childAt(100, 5), v.dragStrip());
        QVERIFY(v.panel()->isAncestorOf(v.childAt(20, 180)));
        QCOMPARE(v.childAt(12, 179), v.tools()->editorButton());  // its leftmost 7 pixels
        // The panel covers the columns but for their outer strips.
        QCOMPARE(v.childAt(308, 100), v.tools()->swatch(LookField::Weather, 0));
        QVERIFY(v.panel()->isAncestorOf(v.childAt(300, 100)) || v.childAt(300, 100) == v.panel());
        QCOMPARE(v.childAt(16, 100), v.panel());
    }

    void editorButtonEdgeClosesThePanel()
    {
        ViewRig rig;
        PetView& v = rig.open();
        rig.enter();
        QTest::mouseClick(v.tools()->editorButton(), Qt::LeftButton);
        QVERIFY(v.panel()->isVisible());
        QTest::mouseClick(v.windowHandle(), Qt::LeftButton, {}, QPoint(12, 179));
        QVERIFY(!v.panel()->isVisible());
    }

    // Where a press is the strip's alone (the view's pointer handling does
    // not see it): on the strip, not on what lies above it.
    void stripTakesItsPresses_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("strip");
        QTest::newRow("left end") << QPoint(0, 0) << true;
        QTest::newRow("middle") << QPoint(160, 9) << true;
        QTest::newRow("last row") << QPoint(200, 17) << true;
        QTest::newRow("below") << QPoint(200, 18) << false;
        QTest::newRow("close glyph") << QPoint(311, 9) << false;
        QTest::newRow("under the bubble") << QPoint(150, 10) << true;
        QTest::newRow("the cat") << QPoint(160, 180) << false;
    }
    void stripTakesItsPresses()
    {
        QFETCH(QPoint, at);
        ViewRig rig;
        PetView& v = rig.open();
        // A bubble tall enough to reach the strip lets presses through.
        v.core().showBubble(QString("mew ").repeated(80), 10000);
        QVERIFY(v.bubble()->geometry().top() <= 10);
        QTEST(v.dragStrip()->takesPressAt(at), "strip");
    }

    void closeGlyphQuits()
    {
        ViewRig rig;
        PetView& v = rig.open();
        const QPoint before = v.pos();
        QTest::mousePress(v.closeGlyph(), Qt::LeftButton, {}, QPoint(4, 8));
        QVERIFY(!v.dragStrip()->movingByHand());
        QTest::mouseRelease(v.closeGlyph(), Qt::LeftButton, {}, QPoint(4, 8));
        QVERIFY(!v.isVisible());
        QCOMPARE(v.pos(), before);
    }

    void dragMovesTheWindow()
    {
        ViewRig rig;
        PetView& v = rig.open();
        DragStrip* s = v.dragStrip();
        const QPoint start = v.pos();
        const QPointF g0 = v.mapToGlobal(QPointF(50, 6));
        strip(s, QEvent::MouseButtonPress, g0, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(s->movingByHand());
        // Every step moves the window by the pointer's travel since the press.
        const QPoint steps[] = {{5, 0}, {30, 12}, {-40, 25}, {-40, -60}};
        for (QPoint d : steps) {
            strip(s, QEvent::MouseMove, g0 + d, Qt::NoButton, Qt::LeftButton);
            QCOMPARE(v.pos(), start + d);
        }
        strip(s, QEvent::MouseButtonRelease, g0 + QPointF(-40, -60), Qt::LeftButton, Qt::NoButton);
        QVERIFY(!s->movingByHand());
        strip(s, QEvent::MouseMove, g0 + QPointF(10, 10), Qt::NoButton, Qt::NoButton);
        QCOMPARE(v.pos(), start + QPoint(-40, -60));
    }

    void dragEndsWithoutItsRelease()
    {
        ViewRig rig;
        PetView& v = rig.open();
        DragStrip* s = v.dragStrip();
        const QPoint start = v.pos();
        const QPointF g0 = v.mapToGlobal(QPointF(200, 9));
        strip(s, QEvent::MouseButtonPress, g0, Qt::LeftButton, Qt::LeftButton);
        strip(s, QEvent::MouseMove, g0 + QPointF(20, 20), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(v.pos(), start + QPoint(20, 20));
        // The release went elsewhere: the next move has no button held.
        strip(s, QEvent::MouseMove, g0 + QPointF(60, 60), Qt::NoButton, Qt::NoButton);
        QVERIFY(!s->movingByHand());
        strip(s, QEvent::MouseMove, g0 + QPointF(90, 90), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(v.pos(), start + QPoint(20, 20));
    }

    void otherButtonsAndDoubleClick()
    {
        ViewRig rig;
        PetView& v = rig.open();
        DragStrip* s = v.dragStrip();
        const QPoint start = v.pos();
        const QSize size = v.size();
        const QPointF g0 = v.mapToGlobal(QPointF(100, 9));
        strip(s, QEvent::MouseButtonPress, g0, Qt::RightButton, Qt::RightButton);
        QVERIFY(!s->movingByHand());
        strip(s, QEvent::MouseMove, g0 + QPointF(30, 0), Qt::NoButton, Qt::RightButton);
        QCOMPARE(v.pos(), start);
        strip(s, QEvent::MouseButtonRelease, g0, Qt::RightButton, Qt::NoButton);

        // A double click: press, release, press, double click, release. The
        // second press starts a move like the first; nothing maximises.
        strip(s, QEvent::MouseButtonPress, g0, Qt::LeftButton, Qt::LeftButton);
        strip(s, QEvent::MouseButtonRelease, g0, Qt::LeftButton, Qt::NoButton);
        strip(s, QEvent::MouseButtonPress, g0, Qt::LeftButton, Qt::LeftButton);
        strip(s, QEvent::MouseButtonDblClick, g0, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(s->movingByHand());
        strip(s, QEvent::MouseMove, g0 + QPointF(7, 3), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(v.pos(), start + QPoint(7, 3));
        strip(s, QEvent::MouseButtonRelease, g0 + QPointF(7, 3), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(v.size(), size);
        QVERIFY(!v.isMaximized());
        QVERIFY(!v.isFullScreen());
    }
};

QTEST_MAIN(TstControls)
#include "tst_controls.moc"
