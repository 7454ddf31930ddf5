// SPDX-License-Identifier: MIT
// Launch to first frame, for the start-up benchmark. Starts a program, then
// grabs the screen over and over until it shows the program's first real
// picture, and prints two figures:
//
//   frame_watch PROGRAM [ARGS...]   ->   "<ms from launch> <ms of CPU>"
//
// The screen's root window must be one plain colour (Xvfb -br) with nothing
// else shown. A frame counts once the screen holds at least three colours:
// the root's and two of the window's, so a window that first shows a plain
// fill is not counted until its picture is there. The CPU time is the
// program's process CPU clock at that moment: every thread's run time, those
// already ended included.
// The program is then ended.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

namespace {

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The program's CPU clock: all its threads, those already ended included
// (a thread that did start-up work and finished still counts).
qint64 cpuNs(pid_t pid)
{
    clockid_t clock{};
    timespec ts{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &ts) != 0)
        return -1;
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool showsPicture(const QImage& img)
{
    QRgb seen[3];
    int n = 0;
    for (int y = 0; y < img.height(); y += 2) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); x += 2) {
            const QRgb c = row[x] | 0xff000000u;
            bool known = false;
            for (int i = 0; i < n; ++i)
                known = known || seen[i] == c;
            if (!known) {
                seen[n++] = c;
                if (n == 3)
                    return true;
            }
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: frame_watch PROGRAM [ARGS...]\n");
        return 2;
    }
    QGuiApplication app(argc, argv);  // connected to the display before the launch
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || showsPicture(screen->grabWindow(0).toImage())) {
        std::fprintf(stderr, "frame_watch: the screen must start plain\n");
        return 2;
    }

    const qint64 t0 = monotonicNs();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    qint64 ms = -1, cpu = -1;
    for (;;) {
        if (showsPicture(screen->grabWindow(0).toImage())) {
            cpu = cpuNs(pid);
            ms = monotonicNs() - t0;
            break;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "frame_watch: the program ended before its first frame\n");
            return 1;
        }
        if (monotonicNs() - t0 > 20'000'000'000) {
            std::fprintf(stderr, "frame_watch: no frame within 20 s\n");
            kill(pid, SIGKILL);
            return 1;
        }
        usleep(500);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::printf("%.3f %.3f\n", ms / 1e6, cpu / 1e6);
    return 0;
}
