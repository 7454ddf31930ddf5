// SPDX-License-Identifier: MIT
// The reference for the window benchmarks: a bare Qt window of the pet's size
// and style that repaints a 320x240 picture on a timer and does nothing else.
//
//   bare_window [--repaint MS] [--poll MS]
//
// --repaint: the repaint period (700 is the pet's tick, 16 a display frame).
// --poll: also read the window's position on a timer of this period.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

class BareWindow : public QWidget {
public:
    BareWindow()
        : img_(320, 240, QImage::Format_RGB32)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        // A picture of many colours, so a first-frame watcher can tell it
        // from a plain fill.
        for (int y = 0; y < img_.height(); ++y)
            for (int x = 0; x < img_.width(); ++x)
                img_.setPixel(x, y, qRgb(x * 255 / 320, y * 255 / 240, (x ^ y) & 0xff));
    }

    void step() { ++frame_; update(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(rect(), img_);
        p.fillRect(frame_ % 300, 0, 20, 4, Qt::white);
    }

private:
    QImage img_;
    int frame_ = 0;
};

int argValue(const QStringList& args, const QString& name, int fallback)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int repaintMs = argValue(args, QStringLiteral("--repaint"), 700);
    const int pollMs = argValue(args, QStringLiteral("--poll"), 0);

    BareWindow w;
    w.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint
                     | Qt::WindowStaysOnTopHint);
    w.setWindowTitle(QStringLiteral("bare"));
    w.setFixedSize(320, 240);

    QTimer repaint;
    repaint.setTimerType(Qt::PreciseTimer);
    QObject::connect(&repaint, &QTimer::timeout, &w, [&w] { w.step(); });
    repaint.start(repaintMs);

    QTimer poll;
    QPoint last;
    if (pollMs > 0) {
        poll.setTimerType(Qt::PreciseTimer);
        QObject::connect(&poll, &QTimer::timeout, &w, [&w, &last] { last = w.pos(); });
        poll.start(pollMs);
    }

    w.show();
    return app.exec();
}
