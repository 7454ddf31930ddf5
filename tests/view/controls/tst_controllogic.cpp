// SPDX-License-Identifier: MIT
// The controls' logic without widgets: which key presses type a lowercase
// b, the preview sampling, and how a drag moves the window on each platform.
#include "view/cat/Sprites.h"
#include "view/controls/Looks.h"
#include "view/controls/Swatches.h"
#include "view/controls/WindowMove.h"
#include "view/stage/ViewState.h"

#include <QtTest>

using namespace wumble;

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
        const int none = Qt::NoModifier;
        QTest::newRow("b") << int(Qt::Key_B) << "b" << none << false << true;
        QTest::newRow("Alt+b") << int(Qt::Key_B) << "b" << int(Qt::AltModifier) << false << true;
        QTest::newRow("Ctrl+b (control character)") << int(Qt::Key_B) << "\x02" << int(Qt::ControlModifier) << false << true;
        QTest::newRow("Meta+b (no text)") << int(Qt::Key_B) << "" << int(Qt::MetaModifier) << false << true;
        QTest::newRow("Shift+b") << int(Qt::Key_B) << "B" << int(Qt::ShiftModifier) << false << false;
        QTest::newRow("Caps Lock b") << int(Qt::Key_B) << "B" << none << true << false;
        QTest::newRow("Ctrl+Shift+b") << int(Qt::Key_B) << "\x02" << int(Qt::ControlModifier | Qt::ShiftModifier) << false << false;
        QTest::newRow("Ctrl+b with Caps Lock") << int(Qt::Key_B) << "\x02" << int(Qt::ControlModifier) << true << false;
        QTest::newRow("b on another layout's key") << int(Qt::Key_N) << "b" << none << false << true;
        QTest::newRow("n") << int(Qt::Key_N) << "n" << none << false << false;
        QTest::newRow("Ctrl+n") << int(Qt::Key_N) << "\x0e" << int(Qt::ControlModifier) << false << false;
    }
    void lowercaseB()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, mods);
        QFETCH(bool, caps);
        QTEST(typesLowercaseB(key, text, Qt::KeyboardModifiers(mods), caps), "steps");
    }

    void stepScene()
    {
        ViewState s;
        QList<int> seen;
        for (int i = 0; i < 4; ++i) {
            wumble::stepScene(s);
            seen.append(s.bg);
        }
        QCOMPARE(seen, (QList<int>{1, 2, 0, 1}));
    }

    // 32 to 10 samples at pixel centres: columns and rows 1, 4, 8, 11, 14,
    // 17, 20, 24, 27, 30.
    void shrinkPicksCentres()
    {
        QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                img.setPixel(x, y, qRgb(x, y, 0));
        const QImage small = shrinkNearest(img, QSize(10, 10));
        const int picks[10] = {1, 4, 8, 11, 14, 17, 20, 24, 27, 30};
        for (int i = 0; i < 10; ++i) {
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
                    const auto c = baseColor(sprite.at(x, y));
                    const QColor got = img.pixelColor(x, y);
                    if (!c)
                        QCOMPARE(got.alpha(), 0);
                    else
                        QCOMPARE(got, QColor(c->r, c->g, c->b));
                }
        }
    }

    void moveMode_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("wm");
        QTest::addColumn<bool>("system");
        QTest::newRow("openbox reports the position only at the end") << "xcb" << "Openbox" << false;
        QTest::newRow("no window manager") << "xcb" << "" << false;
        QTest::newRow("unknown window manager") << "xcb" << "somewm" << false;
        QTest::newRow("KWin") << "xcb" << "KWin" << true;
        QTest::newRow("GNOME Shell") << "xcb" << "GNOME Shell" << true;
        QTest::newRow("Xfwm4") << "xcb" << "Xfwm4" << true;
        QTest::newRow("offscreen") << "offscreen" << "" << false;
        QTest::newRow("minimal") << "minimal" << "" << false;
        QTest::newRow("windows") << "windows" << "" << true;
        QTest::newRow("wayland") << "wayland" << "" << true;
    }
    void moveMode()
    {
        QFETCH(QString, platform);
        QFETCH(QString, wm);
        QFETCH(bool, system);
        QCOMPARE(moveModeFor(platform, wm), system ? MoveMode::System : MoveMode::Manual);
    }
};

QTEST_MAIN(TstControlLogic)
#include "tst_controllogic.moc"
