// SPDX-License-Identifier: MIT
// The speech bubble as it shows in the window: where it sits, how it grows
// and wraps, its border, corners and tail, and that it lets the pointer
// through. Pictures of each case land in <build>/pictures/speech/.
#include "support/FakeBridge.h"
#include "support/FakeTime.h"
#include "view/PetView.h"
#include "view/settings/SettingsStore.h"
#include "view/speech/SpeechBubble.h"
#include "view/stage/Color.h"
#include "view/stage/Fonts.h"

#include <QAccessible>
#include <QDir>
#include <QPaintEvent>
#include <QPainter>
#include <QtTest>

using namespace wumble;
using namespace wumble::test;

namespace {

const QColor INK(0x3a, 0x2d, 0x26);
const QColor PAPER(0xff, 0xf8, 0xec);

struct Rig {
    FakeTime time;
    ScriptedRandom rng;
    MemoryStore store;
    FakeBridge bridge;  // never answers: no test reaches the network
    PetView view{time, rng, store, &bridge};

    Rig()
    {
        view.setFixedSize(320, 240);
        // A backdrop unlike both bubble colours, so every pixel the bubble
        // paints shows.
        view.core().picture().fillRect(0, 0, 320, 240, C("#4a7dc9"));
        view.core().picture().finish();
    }
    SpeechBubble& bubble() { return *view.bubble(); }
    QImage grab() { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

void save(const QImage& img, const QString& name)
{
    const QByteArray dir = qgetenv("WUMBLE_BINARY_DIR");
    if (dir.isEmpty())
        return;
    const QString path = QString::fromLocal8Bit(dir) + QStringLiteral("/pictures/speech");
    QDir().mkpath(path);
    img.save(path + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QColor at(const QImage& img, int x, int y)
{
    return img.pixelColor(x, y);
}

// Pixels that differ between two pictures inside a rectangle.
int changed(const QImage& a, const QImage& b, const QRect& r)
{
    int n = 0;
    const QRect rr = r.intersected(a.rect());
    for (int y = rr.top(); y <= rr.bottom(); ++y)
        for (int x = rr.left(); x <= rr.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

}  // namespace

class TstBubble : public QObject {
    Q_OBJECT
private slots:
    void displayText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "mew!" << "mew!";
        QTest::newRow("runs of spaces, tabs, line breaks") << "  mew \t\n\n  purr\r\nzzz  " << "mew purr zzz";
        QTest::newRow("line and paragraph separators") << QStringLiteral("a\u2028b\u2029c") << "a b c";
        QTest::newRow("no-break space kept") << QStringLiteral("a\u00a0 b") << QStringLiteral("a\u00a0 b");
        QTest::newRow("markup is text") << "<b>hi</b> &amp;" << "<b>hi</b> &amp;";
        QTest::newRow("only blanks") << " \t\n " << "";
        const QString cap(BUBBLE_WORD_SHOWN, QLatin1Char('w'));
        QTest::newRow("a word cut where it can no longer show")
            << cap + QStringLiteral("xyz mew ") + cap + QStringLiteral("w") << cap + QStringLiteral(" mew ") + cap;
        QTest::newRow("a character of two units at the cut stays whole")
            << cap.left(BUBBLE_WORD_SHOWN - 1) + QStringLiteral("\U0001f431\U0001f431")
            << cap.left(BUBBLE_WORD_SHOWN - 1) + QStringLiteral("\U0001f431");
        // Words of three units and a space: the last of them fill the length.
        const QString tail = QStringLiteral("mew ").repeated(BUBBLE_TEXT_LAID_OUT / 4).trimmed();
        QTest::newRow("of a long text, its last words that fit")
            << QStringLiteral("purr ") + tail + QStringLiteral("  ") << tail;
    }
    void displayText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(bubbleDisplayText(text), shown);
    }

    void hiddenAtStartAndLetsThePointerThrough()
    {
        Rig r;
        QVERIFY(r.bubble().isHidden());
        r.view.core().showBubble(QStringLiteral("mew!"), 10000);
        QVERIFY(!r.bubble().isHidden());
        // Presses and moves over the bubble belong to the view.
        QCOMPARE(r.view.childAt(r.bubble().lines().body.center()), nullptr);
        QVERIFY(r.bubble().testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // What a screen reader reads in the bubble, as its name and as its text:
    // the line while it shows, the next line in its place, nothing once
    // hidden.
    void screenReaderReadsTheShownLine()
    {
        Rig r;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&r.bubble());
        QVERIFY(a);
        QVERIFY(a->textInterface());
        QCOMPARE(a->role(), QAccessible::Notification);
        const auto reads = [a](const QString& line) {
            QCOMPARE(a->text(QAccessible::Name), line);
            QCOMPARE(a->textInterface()->characterCount(), int(line.size()));
            QCOMPARE(a->textInterface()->text(0, int(line.size())), line);
        };
        reads(QString());

        r.view.core().showBubble(QStringLiteral("mrrp?"), 10000);
        reads(QStringLiteral("mrrp?"));
        // As shown: a run of blanks is one space.
        r.view.core().showBubble(QStringLiteral("the sun spot\n  is mine."), 10000);
        reads(QStringLiteral("the sun spot is mine."));
        QCOMPARE(a->textInterface()->text(4, 7), QStringLiteral("sun"));

        r.view.core().showBubble(QStringLiteral("zzz..."), 20);
        reads(QStringLiteral("zzz..."));
        QTRY_VERIFY(r.bubble().isHidden());
        reads(QString());
        QCOMPARE(a->text(QAccessible::Description), QStringLiteral("what the cat says"));
    }

    void coreShowsAndHidesThroughTheWindow()
    {
        Rig r;
        r.view.core().showBubble(QStringLiteral("mrrp?"), 20);
        QCOMPARE(r.bubble().text(), QStringLiteral("mrrp?"));
        QVERIFY(!r.bubble().isHidden());
        QTRY_VERIFY(r.bubble().isHidden());
        QCOMPARE(r.view.core().state().bubbleTid, Scheduler::Id(0));
    }

    void shortText()
    {
        Rig r;
        const QImage before = r.grab();
        r.view.core().showBubble(QStringLiteral("hi"), 10000);
        const QImage img = r.grab();
        save(img, QStringLiteral("short"));
        const BubbleLines& b = r.bubble().lines();
        const QFontMetricsF fm(monoFont(11));

        QCOMPARE(b.lines, QStringList{QStringLiteral("hi")});
        QCOMPARE(b.textBox.width(), int(std::ceil(fm.horizontalAdvance(QStringLiteral("hi")))));
        QCOMPARE(b.body, QRect(125, 106 - b.body.height(), b.textBox.width() + 22, b.lineHeight + 18));
        QVERIFY(b.body.right() < 170);  // the tail sticks out on the right

        const int top = b.body.top();
        const int mid = top + b.body.height() / 2;
        // Border 3 wide on every side, square inside, rounded outside.
        for (int x : {125, 126, 127})
            QCOMPARE(at(img, x, mid), INK);
        QCOMPARE(at(img, 128, mid), PAPER);
        for (int y : {top, top + 1, top + 2})
            QCOMPARE(at(img, 140, y), INK);
        QCOMPARE(at(img, 140, top + 3), PAPER);
        for (int y : {103, 104, 105})
            QCOMPARE(at(img, 130, y), INK);
        QCOMPARE(at(img, 130, 102), PAPER);
        QCOMPARE(at(img, b.body.right(), mid), INK);
        QCOMPARE(at(img, b.body.right() - 3, mid), PAPER);
        QCOMPARE(at(img, 128, top + 3), PAPER);  // inner corner square
        QCOMPARE(at(img, 127, top + 3), INK);
        QCOMPARE(at(img, 125, top + 2), INK);
        QVERIFY(at(img, 125, top) != INK);       // outer corner rounded
        QVERIFY(at(img, 125, 105) != INK);
        // Text inside.
        QVERIFY(changed(img, before, b.textBox) > 0);

        // The tail: the paper opens into the body through the bottom border,
        // with a dark rim around it, deepest at the tip.
        QCOMPARE(at(img, 159, 104), PAPER);
        QCOMPARE(at(img, 159, 109), PAPER);
        QCOMPARE(at(img, 159, 115), INK);
        QCOMPARE(at(img, 154, 108), INK);
        QCOMPARE(at(img, 166, 104), INK);  // right of the body: the outline alone
        QCOMPARE(at(img, 162, 105), PAPER);
        // Nothing outside the bubble and its tail changes.
        QCOMPARE(changed(img, before, QRect(0, 0, 320, top)), 0);
        QCOMPARE(changed(img, before, QRect(0, 118, 320, 122)), 0);
        QCOMPARE(changed(img, before, QRect(0, 0, 125, 240)), 0);
        QCOMPARE(changed(img, before, QRect(171, 0, 149, 240)), 0);
        QCOMPARE(changed(img, before, QRect(125, 106, 22, 12)), 0);  // beside the tail
    }

    void wrapsAndGrowsUpward()
    {
        Rig r;
        const QImage before = r.grab();
        r.view.core().showBubble(QStringLiteral("mew!"), 10000);
        const BubbleLines one = r.bubble().lines();
        r.view.core().showBubble(QStringLiteral("i knocked nothing over. promise. it was the dog."), 10000);
        const QImage img = r.grab();
        save(img, QStringLiteral("three-lines"));
        const BubbleLines& b = r.bubble().lines();

        QCOMPARE(b.lines.size(), 3);
        QCOMPARE(b.lines.join(QLatin1Char(' ')), QStringLiteral("i knocked nothing over. promise. it was the dog."));
        const QFontMetricsF fm(monoFont(11));
        for (const QString& l : b.lines) {
            QVERIFY2(fm.horizontalAdvance(l) <= 135, qPrintable(l));
            QVERIFY(!l.startsWith(QLatin1Char(' ')) && !l.endsWith(QLatin1Char(' ')));
        }
        // Full width, bottom edge in place, two more lines on top.
        QCOMPARE(b.body.left(), 125);
        QCOMPARE(b.body.width(), 157);
        QCOMPARE(b.body.bottom() + 1, 106);
        QCOMPARE(b.body.height(), one.body.height() + 2 * b.lineHeight);
        QCOMPARE(r.bubble().geometry().top(), b.body.top());

        QCOMPARE(at(img, 200, b.body.top()), INK);
        QCOMPARE(at(img, 281, 80), INK);
        QCOMPARE(at(img, 278, 80), PAPER);
        QCOMPARE(changed(img, before, QRect(0, 0, 320, b.body.top())), 0);
        QCOMPARE(changed(img, before, QRect(282, 0, 38, 240)), 0);
        // Each line has ink.
        for (int i = 0; i < 3; ++i)
            QVERIFY(changed(img, before, QRect(b.textBox.left(), b.textBox.top() + i * b.lineHeight, 135, b.lineHeight)) > 0);
    }

    void longWordRunsOutPastTheBorder()
    {
        Rig r;
        const QImage before = r.grab();
        r.view.core().showBubble(QStringLiteral("supercalifragilisticexpialidocious"), 10000);
        const QImage img = r.grab();
        save(img, QStringLiteral("long-word"));
        const BubbleLines& b = r.bubble().lines();

        QCOMPARE(b.lines.size(), 1);
        QCOMPARE(b.body.width(), 157);
        QVERIFY(b.inkRight > b.body.right() + 1);
        // The word's ink shows right of the border, on the text's rows.
        QVERIFY(changed(img, before, QRect(b.body.right() + 1, b.textBox.top(), 40, b.lineHeight)) > 0);
        // The border stays where it is.
        QCOMPARE(at(img, b.body.right(), b.body.top() + 4), INK);

        // A long word among short ones gets its own line.
        r.view.core().showBubble(QStringLiteral("a supercalifragilisticexpialidocious b"), 10000);
        save(r.grab(), QStringLiteral("long-word-among-short"));
        QCOMPARE(r.bubble().lines().lines,
                 QStringList({"a", "supercalifragilisticexpialidocious", "b"}));
    }

    // A repaint of part of the bubble (the scene under it changed) leaves
    // out lines of text that paint nothing there: inside the part, the
    // pixels are those of painting it all. Accents stacked above a line and
    // a word past the border reach outside the usual line box.
    void partRepaintMatchesAFullPaint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("three lines") << QStringLiteral("the quick brown fox jumps over the lazy dog once more");
        QTest::newRow("stacked accents")
            << QStringLiteral("me\u0301\u0302\u0303\u0308w n\u0327\u0328\u0323o\u0332 a\u030a\u030b\u0306 purr purr");
        QTest::newRow("long word") << QStringLiteral("a supercalifragilisticexpialidocious b");
        QTest::newRow("not in the face") << QStringLiteral("\u732b \U0001f431 \u0645\u0648\u0627\u0621 mrrp");
    }
    void partRepaintMatchesAFullPaint()
    {
        QFETCH(QString, text);
        const QFont font = monoFont(11);
        const BubbleLines b = layoutBubble(text, font);
        const auto paint = [&](const QRect& area) {
            QImage img(320, 240, QImage::Format_ARGB32_Premultiplied);
            img.fill(QColor(0x4a, 0x7d, 0xc9));
            QPainter p(&img);
            if (!area.isEmpty())
                p.setClipRect(area);
            paintBubble(p, b, font, area);
            return img;
        };
        const QImage full = paint(QRect());
        const QRect bounds = b.bounds().intersected(full.rect());
        constexpr int TILE = 6;
        int tiles = 0;
        for (int y = bounds.top(); y <= bounds.bottom(); y += TILE) {
            for (int x = bounds.left(); x <= bounds.right(); x += TILE) {
                const QRect tile = QRect(x, y, TILE, TILE).intersected(bounds);
                const QImage part = paint(tile);
                for (int ty = tile.top(); ty <= tile.bottom(); ++ty)
                    for (int tx = tile.left(); tx <= tile.right(); ++tx)
                        if (part.pixel(tx, ty) != full.pixel(tx, ty))
                            QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs in tile %3,%4").arg(tx).arg(ty).arg(x).arg(y)));
                ++tiles;
            }
        }
        QVERIFY(tiles > 0);
    }

    // Where the bubble hides the scene completely: there, the window shows
    // the same pixels whatever is under the bubble. The rounded corners, the
    // tail below the body and a word past the border let the scene show.
    void coveredAreaHidesTheScene_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one line") << QStringLiteral("hi");
        QTest::newRow("three lines") << QStringLiteral("i knocked nothing over. promise. it was the dog.");
        QTest::newRow("long word") << QStringLiteral("a supercalifragilisticexpialidocious b");
        QStringList words;
        for (int i = 0; i < 40; ++i)
            words << QStringLiteral("mrrp mew");
        QTest::newRow("cut at the window top") << words.join(QLatin1Char(' '));
    }
    void coveredAreaHidesTheScene()
    {
        QFETCH(QString, text);
        Rig r;
        r.view.core().showBubble(text, 10000);
        const QImage blue = r.grab();
        r.view.core().picture().fillRect(0, 0, 320, 240, C("#c94f4f"));
        r.view.core().picture().finish();
        const QImage red = r.grab();
        const QRegion covered = r.bubble().coveredArea();
        QVERIFY(covered.contains(r.bubble().lines().textBox.center()));
        for (const QRect& rect : covered)
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    if (blue.rect().contains(x, y) && blue.pixel(x, y) != red.pixel(x, y))
                        QFAIL(qPrintable(QStringLiteral("(%1, %2) shows the scene").arg(x).arg(y)));
        // Everything else the bubble paints over the scene is left out.
        const QRect body = r.bubble().lines().body;
        for (const QPoint corner : {body.topLeft(), body.topRight(), body.bottomLeft(), body.bottomRight()})
            QVERIFY(!covered.contains(corner));
        QVERIFY(covered.boundingRect() == body);
    }

    // The scene moving under the bubble's body (the cloud and the tree in
    // the room's window) paints neither the view nor the bubble there; what
    // changes elsewhere is painted as usual.
    void changesUnderTheBodyAreNotPainted()
    {
        Rig r;
        r.view.move(100, 100);
        r.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r.view));
        r.view.startNow();
        r.view.core().showBubble(QStringLiteral("i knocked nothing over. promise. it was the dog. twice."), 100000);
        QCoreApplication::processEvents();

        struct Watch : QObject {
            QRegion view, bubble;
            QObject* viewObject = nullptr;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if (e->type() == QEvent::Paint)
                    (o == viewObject ? view : bubble) += static_cast<QPaintEvent*>(e)->region();
                return false;
            }
        } watch;
        watch.viewObject = &r.view;
        r.view.installEventFilter(&watch);
        r.bubble().installEventFilter(&watch);

        // The next tick: the cloud and the tree move, and the cat's idle frame.
        ViewState& s = r.view.core().state();
        s.tick += 1;
        s.frame = 1 - s.frame;
        r.view.core().draw();
        QCoreApplication::processEvents();

        const QRegion covered = r.bubble().coveredArea();
        QRegion changed;
        for (const QRect& c : r.view.core().changedRects())
            changed += c;
        QVERIFY(changed.intersects(covered));  // the cloud and the tree
        QVERIFY(!(changed - covered).intersects(r.bubble().geometry()));
        QVERIFY(!watch.view.isEmpty());  // the cat
        QVERIFY(!watch.view.intersects(covered));
        QVERIFY(watch.bubble.isEmpty());
    }

    void blanksShowAsOneSpace()
    {
        Rig r;
        r.view.core().showBubble(QStringLiteral("mew mew"), 10000);
        const QImage plain = r.grab();
        const QRect body = r.bubble().lines().body;
        r.view.core().showBubble(QStringLiteral("  mew\n\n\t   mew \r\n"), 10000);
        const QImage img = r.grab();
        save(img, QStringLiteral("blanks"));
        QCOMPARE(r.bubble().lines().body, body);
        QCOMPARE(img, plain);
    }

    // A huge word shows as far as the window reaches: the bubble lays out
    // that much of it and no more, and shows what a word just long enough
    // to run out of the window shows.
    void hugeWordIsLaidOutAsFarAsItShows()
    {
        Rig r;
        r.view.core().showBubble(QString(10'000'000, QLatin1Char('w')) + QStringLiteral(" mrrp"), 10000);
        const BubbleLines& b = r.bubble().lines();
        QCOMPARE(b.lines.size(), 2);
        QVERIFY(b.lines.at(0).size() <= BUBBLE_WORD_SHOWN);
        QCOMPARE(b.lines.at(1), QStringLiteral("mrrp"));
        QVERIFY(b.inkRight > 320);  // what is left out lies past the window's edge
        const QImage huge = r.grab();
        save(huge, QStringLiteral("huge-word"));
        r.view.core().showBubble(QString(60, QLatin1Char('w')) + QStringLiteral(" mrrp"), 10000);
        QCOMPARE(r.grab(), huge);
    }

    // A text of millions of words shows its last lines, cut off at the
    // window's top: the bubble lays out only the end of it, and shows what
    // a text of a few hundred words alike shows.
    void hugeTextIsLaidOutAsFarAsItShows()
    {
        Rig r;
        // Whole lines of four words each, either way.
        const auto words = [](int n) { return QStringList(n, QStringLiteral("mrrp")).join(QLatin1Char(' ')); };
        r.view.core().showBubble(words(2'000'040), 10000);
        const BubbleLines& b = r.bubble().lines();
        QVERIFY(b.lines.size() < 1000);  // not half a million
        QVERIFY(b.body.top() < 0);
        QCOMPARE(b.lines.last(), QStringLiteral("mrrp mrrp mrrp mrrp"));
        const QImage huge = r.grab();
        save(huge, QStringLiteral("huge-text"));
        r.view.core().showBubble(words(240), 10000);
        QCOMPARE(r.grab(), huge);
    }

    void tallTextIsCutAtTheWindowTop()
    {
        Rig r;
        QStringList words;
        for (int i = 0; i < 40; ++i)
            words << QStringLiteral("mrrp mew");
        r.view.core().showBubble(words.join(QLatin1Char(' ')), 10000);
        const QImage img = r.grab();
        save(img, QStringLiteral("too-tall"));
        const BubbleLines& b = r.bubble().lines();
        QVERIFY(b.body.top() < 0);
        QCOMPARE(b.body.bottom() + 1, 106);
        QCOMPARE(at(img, 125, 0), INK);  // the left border runs to the top
        QCOMPARE(at(img, 130, 0), PAPER);  // padding
        QCOMPARE(at(img, 281, 0), INK);
    }
};

QTEST_MAIN(TstBubble)
#include "tst_bubble.moc"
