// SPDX-License-Identifier: MIT
// The controls' logic without widgets: which key presses type a lowercase
// b, the preview sampling, and the window's travel as the carry sampler
// sees it.
#include "view/cat/Sprites.h"
#include "view/controls/Looks.h"
#include "view/controls/Swatches.h"
#include "view/controls/WindowPlace.h"
#include "view/stage/ViewState.h"

#include <QtTest>

using namespace wumble;

// These slots call the logic directly and show no window, so key presses and window positions are
// plain values in the tables.
class TstControlLogic : public QObject {
    Q_OBJECT
private slots:
    void lowercaseB_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mods");
        QTest::addColumn<bool>("caps");
        QTest::addColumn<bool>("steps");
        // The modifiers travel through the table as int, because the column is declared so; the
        // test turns them back into flags.
        const int none = Qt::NoModifier;
        QTest::newRow("b") << int(Qt::Key_B) << "b" << none << false << true;
        QTest::newRow("Alt+b") << int(Qt::Key_B) << "b" << int(Qt::AltModifier) << false << true;
        // Ctrl turns the text into a control character, so the letter must be recognised by its
        // key code instead.
        QTest::newRow("Ctrl+b (control character)") << int(Qt::Key_B) << "\x02" << int(Qt::ControlModifier) << false << true;
        QTest::newRow("Meta+b (no text)") << int(Qt::Key_B) << "" << int(Qt::MetaModifier) << false << true;
        QTest::newRow("Shift+b") << int(Qt::Key_B) << "B" << int(Qt::ShiftModifier) << false << false;
        QTest::newRow("Caps Lock b") << int(Qt::Key_B) << "B" << none << true << false;
        QTest::newRow("Ctrl+Shift+b") << int(Qt::Key_B) << "\x02" << int(Qt::ControlModifier | Qt::ShiftModifier) << false << false;
        // The text is the same "\x02" with or without Caps Lock, so only the caps flag can tell
        // that the letter would be a capital. Shift plays that part in the row above.
        QTest::newRow("Ctrl+b with Caps Lock") << int(Qt::Key_B) << "\x02" << int(Qt::ControlModifier) << true << false;
        // Readable text wins over the key code: a key reported as N that types "b" counts.
        QTest::newRow("b on another layout's key") << int(Qt::Key_N) << "b" << none << false << true;
        QTest::newRow("n") << int(Qt::Key_N) << "n" << none << false << false;
        // A control character alone is not enough; the key must also be B.
        QTest::newRow("Ctrl+n") << int(Qt::Key_N) << "\x0e" << int(Qt::ControlModifier) << false << false;
    }
    void lowercaseB()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, mods);
        QFETCH(bool, caps);
        // QTEST compares the result with the "steps" column of the current row.
        QTEST(typesLowercaseB(key, text, Qt::KeyboardModifiers(mods), caps), "steps");
    }

    void stepScene()
    {
        ViewState s;
        QList<int> seen;
        for (int i = 0; i < 4; ++i) {
            // The qualifier is needed: inside the class the plain name means this slot, which
            // hides the function under test.
            wumble::stepScene(s);
            seen.append(s.bg);
        }
        // Starting from scene 0, the third step wraps to 0 and the fourth shows that the cycle
        // goes on. The parentheses keep the commas in the braces from splitting the macro's
        // arguments.
        QCOMPARE(seen, (QList<int>{1, 2, 0, 1}));
    }

    // 32 to 10 samples at pixel centres: columns and rows 1, 4, 8, 11, 14,
    // 17, 20, 24, 27, 30.
    void shrinkPicksCentres()
    {
        QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
        // Each pixel stores its own column in red and its row in green, so a sampled pixel tells
        // where it came from.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                img.setPixel(x, y, qRgb(x, y, 0));
        const QImage small = shrinkNearest(img, QSize(10, 10));
        // Target pixel i reads source position (i + 0.5) * 3.2, rounded down: 0 gives 1.6 and so
        // 1, 2 gives 8.0 and so 8, 9 gives 30.4 and so 30.
        const int picks[10] = {1, 4, 8, 11, 14, 17, 20, 24, 27, 30};
        for (int i = 0; i < 10; ++i) {
            // The top row checks the columns and the left column the rows. A blend of neighbouring
            // pixels would miss these exact values.
            QCOMPARE(qRed(small.pixel(i, 0)), picks[i]);
            QCOMPARE(qGreen(small.pixel(0, i)), picks[i]);
        }
    }

    // Frame 0 in base colours, whatever fur is chosen; '.' stays transparent.
    void previewIsFrameZeroInBaseColours()
    {
        for (int d = 0; d < 3; ++d) {
            const QImage img = designPreview(d);
            QCOMPARE(img.size(), QSize(32, 32));
            const Sprite& sprite = catSprite(d, 0);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    // An empty result marks a transparent symbol. For the others the expected
                    // QColor is fully opaque, so the comparison covers alpha as well as colour.
                    const auto c = baseColor(sprite.at(x, y));
                    const QColor got = img.pixelColor(x, y);
                    if (!c)
                        QCOMPARE(got.alpha(), 0);
                    else
                        QCOMPARE(got, QColor(c->r, c->g, c->b));
                }
        }
    }

    // The carry sampler's position: the window's device steps summed at the
    // scale of the screen each step ends on. Rows: device positions with the
    // scale there, and the logical positions expected.
    void windowTrack_data()
    {
        // Device and scale are read in step, so both lists need the same length, and one logical
        // position is expected for each.
        QTest::addColumn<QList<QPointF>>("device");
        QTest::addColumn<QList<double>>("scale");
        QTest::addColumn<QList<QPointF>>("logical");
        QTest::newRow("one screen at 100 %") << QList<QPointF>{{100, 50}, {110, 50}, {110, 40}}
                                             << QList<double>{1, 1, 1}
                                             << QList<QPointF>{{100, 50}, {110, 50}, {110, 40}};
        // The first position is divided by the scale, 300 / 1.5 = 200; after that the 15 device
        // pixels of a step add 10.
        QTest::newRow("one screen at 150 %: steps in logical pixels")
            << QList<QPointF>{{300, 150}, {315, 150}, {315, 135}} << QList<double>{1.5, 1.5, 1.5}
            << QList<QPointF>{{200, 100}, {210, 100}, {210, 90}};
        // Device 1500,300 on a 200 % monitor from 1280 on is logical
        // 1390,150 for Qt: a sampler of those would see a jump of 110
        // pixels sideways and 150 up in one sample.
        QTest::newRow("across into 200 %: no jump") << QList<QPointF>{{1260, 300}, {1270, 300}, {1290, 300}, {1310, 300}}
                                                    << QList<double>{1, 1, 2, 2}
                                                    << QList<QPointF>{{1260, 300}, {1270, 300}, {1280, 300}, {1290, 300}};
        // Starts at 1300 / 2 = 650, and 10 device pixels at scale 2 take off 5. The last step of
        // 20 ends at scale 1 and counts in full: 645 - 20 = 625.
        QTest::newRow("back out of 200 %") << QList<QPointF>{{1300, 300}, {1290, 300}, {1270, 300}}
                                           << QList<double>{2, 2, 1}
                                           << QList<QPointF>{{650, 150}, {645, 150}, {625, 150}};
    }
    void windowTrack()
    {
        QFETCH(QList<QPointF>, device);
        QFETCH(QList<double>, scale);
        QFETCH(QList<QPointF>, logical);
        // The track carries its position from call to call, so each row needs a fresh one and must
        // feed its samples in order. Entering the 200 % screen, 1270 to 1290 ends at scale 2 and
        // adds 10, giving 1280.
        WindowTrack track;
        QList<QPointF> got;
        for (qsizetype i = 0; i < device.size(); ++i)
            got << track.advance(device[i], scale[i]);
        // Comparing the whole lists shows every intermediate position, so an error that later
        // steps cancel out still fails.
        QCOMPARE(got, logical);
    }
};

// Makes this file a test program of its own, apart from the other test classes.
QTEST_MAIN(TstControlLogic)
#include "tst_controllogic.moc"
