// SPDX-License-Identifier: MIT
// Helper for the real-window tests.
//   render OUT.png TICK BLINK [SCALE]
//                               the window at start-up, advanced to tick TICK with the given
//                               blink, with the overlays shown at rest (the close glyph), drawn
//                               at SCALE device pixels per logical pixel (default 1)
//   same A.png B.png            exit 0 when the two pictures are identical
//   match A.png R.png...        prints the first R identical to A; exit 1 when none is
//   scaled A.png B.png [X Y W H]
//                               exit 0 when B is A scaled to B's size by nearest neighbour,
//                               outside the rectangle X Y W H of A if one is given
//   glyph                       prints the close glyph's box in the window: X Y W H
//   pixels A.png X Y [X Y ...]  prints the colour of each pixel as rrggbb, one per line
//   darker A.png B.png X Y W H  exit 0 when no pixel of A outside the rectangle is darker in any
//                               channel than the same pixel of B (a shadow would be), beyond
//                               the one level a compositor's dithering of a gradient may differ
//   says A.png not-stored       exit 0 when the window picture A (at scale 1) shows the speech
//                               bubble with the line said after a save that was not stored
#include "support/FakeBridge.h"
#include "support/FakeTime.h"
#include "view/PetView.h"
#include "view/controls/CloseGlyph.h"
#include "view/editor/Editor.h"
#include "view/settings/SettingsStore.h"
#include "view/speech/SpeechBubble.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include <cstdio>

using namespace wumble;

static int render(const QString& out, int tick, int blink, double scale)
{
    test::FakeTime time;
    test::ScriptedRandom rng;
    MemoryStore store;
    test::FakeBridge bridge;  // never answers: no test reaches the network
    PetView view(time, rng, store, &bridge);
    view.setFixedSize(320, 240);
    view.startNow();
    auto& s = view.core().state();
    s.tick = tick;
    s.frame = tick % 2;
    s.blink = blink;
    view.core().draw();
    QImage img(int(std::lround(320 * scale)), int(std::lround(240 * scale)), QImage::Format_RGB32);
    img.setDevicePixelRatio(scale);
    img.fill(Qt::black);
    view.render(&img);
    img.setDevicePixelRatio(1);
    return img.save(out) ? 0 : 1;
}

// Whether `shot` shows the bubble with `text` at its place: every pixel the
// bubble paints itself (the same over black and over white) matches.
static int says(const QImage& shot, const QString& text)
{
    test::FakeTime time;
    test::ScriptedRandom rng;
    MemoryStore store;
    test::FakeBridge bridge;
    PetView view(time, rng, store, &bridge);
    view.setFixedSize(320, 240);
    view.startNow();
    view.core().showBubble(text, 2500);
    SpeechBubble* bubble = view.bubble();
    QImage over[2];
    for (int i = 0; i < 2; ++i) {
        over[i] = QImage(bubble->size(), QImage::Format_RGB32);
        over[i].fill(i ? Qt::white : Qt::black);
        bubble->render(&over[i], QPoint(), QRegion(), QWidget::DrawChildren);
    }
    const QPoint at = bubble->pos();
    int own = 0;
    int differ = 0;
    for (int y = 0; y < bubble->height(); ++y) {
        for (int x = 0; x < bubble->width(); ++x) {
            if (over[0].pixel(x, y) != over[1].pixel(x, y))
                continue;
            ++own;
            if (!shot.valid(at.x() + x, at.y() + y) || shot.pixel(at.x() + x, at.y() + y) != over[0].pixel(x, y))
                ++differ;
        }
    }
    if (differ || own < 100) {
        std::fprintf(stderr, "%d of the bubble's %d pixels differ\n", differ, own);
        return 1;
    }
    return 0;
}

static QImage load(const char* path)
{
    return QImage(QString::fromLocal8Bit(path)).convertToFormat(QImage::Format_RGB32);
}

// Pixels that differ outside `skip`; -1 when the sizes differ.
static int differences(const QImage& a, const QImage& b, const QRect& skip = {})
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += !skip.contains(x, y) && a.pixel(x, y) != b.pixel(x, y);
    return n;
}

static QRect closeGlyphBox()
{
    test::FakeTime time;
    test::ScriptedRandom rng;
    MemoryStore store;
    test::FakeBridge bridge;
    PetView view(time, rng, store, &bridge);
    view.setFixedSize(320, 240);
    return view.closeGlyph()->geometry();
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString cmd = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    if (cmd == QLatin1String("render") && (argc == 5 || argc == 6))
        return render(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), atoi(argv[4]), argc == 6 ? atof(argv[5]) : 1.0);
    if ((cmd == QLatin1String("same") && argc == 4) || (cmd == QLatin1String("scaled") && (argc == 4 || argc == 8))) {
        QImage a = load(argv[2]);
        const QImage b = load(argv[3]);
        if (a.isNull() || b.isNull())
            return 2;
        QRect skip;
        if (cmd == QLatin1String("scaled")) {
            // The skipped box in B's pixels, widened by one for the rounding.
            const double fx = double(b.width()) / a.width();
            const double fy = double(b.height()) / a.height();
            if (argc == 8)
                skip = QRect(QPoint(int(std::floor(atoi(argv[4]) * fx)) - 1, int(std::floor(atoi(argv[5]) * fy)) - 1),
                             QPoint(int(std::ceil((atoi(argv[4]) + atoi(argv[6])) * fx)),
                                    int(std::ceil((atoi(argv[5]) + atoi(argv[7])) * fy))));
            a = a.scaled(b.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        }
        const int d = differences(a, b, skip);
        if (d != 0)
            std::fprintf(stderr, "%d pixels differ (-1: sizes differ)\n", d);
        return d == 0 ? 0 : 1;
    }
    if (cmd == QLatin1String("match") && argc >= 4) {
        const QImage a = load(argv[2]);
        if (a.isNull())
            return 2;
        for (int i = 3; i < argc; ++i)
            if (differences(load(argv[i]), a) == 0) {
                std::printf("%s\n", argv[i]);
                return 0;
            }
        return 1;
    }
    if (cmd == QLatin1String("glyph") && argc == 2) {
        const QRect r = closeGlyphBox();
        std::printf("%d %d %d %d\n", r.x(), r.y(), r.width(), r.height());
        return 0;
    }
    if (cmd == QLatin1String("pixels") && argc >= 5 && argc % 2 == 1) {
        const QImage a = load(argv[2]);
        if (a.isNull())
            return 2;
        for (int i = 3; i + 1 < argc; i += 2) {
            const int x = atoi(argv[i]);
            const int y = atoi(argv[i + 1]);
            if (!a.valid(x, y))
                return 2;
            std::printf("%06x\n", unsigned(a.pixel(x, y) & 0xffffff));
        }
        return 0;
    }
    if (cmd == QLatin1String("darker") && argc == 8) {
        const QImage a = load(argv[2]);
        const QImage b = load(argv[3]);
        if (a.isNull() || a.size() != b.size())
            return 2;
        const QRect skip(atoi(argv[4]), atoi(argv[5]), atoi(argv[6]), atoi(argv[7]));
        int n = 0;
        int most = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                if (skip.contains(x, y))
                    continue;
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                const int d = std::max({qRed(q) - qRed(p), qGreen(q) - qGreen(p), qBlue(q) - qBlue(p)});
                n += d > 1;
                most = std::max(most, d);
            }
        if (n)
            std::fprintf(stderr, "%d pixels darker, by up to %d levels\n", n, most);
        return n ? 1 : 0;
    }
    if (cmd == QLatin1String("says") && argc == 4 && QLatin1String(argv[3]) == QLatin1String("not-stored")) {
        const QImage a = load(argv[2]);
        return a.isNull() ? 2 : says(a, NOT_STORED_LINE.toString());
    }
    std::fprintf(stderr, "usage: render OUT TICK BLINK [SCALE] | same A B | match A R... | scaled A B [X Y W H] | glyph"
                         " | pixels A X Y... | darker A B X Y W H | says A not-stored\n");
    return 2;
}
