// SPDX-License-Identifier: MIT
// Cost of fetch_text's TLS connections with the built-in list of root
// authorities, next to the same with a store of one authority, in one run:
//   - CPU per request: 200 concurrent requests to a local HTTPS server that
//     answers at once (user + system time of the process, divided by 200);
//   - memory and CPU per pending connection: 200 concurrent requests to a
//     local HTTPS server that takes them and never answers (growth of the
//     resident set while all 200 wait, divided by 200).
// The roots are parsed once and shared, so the built-in list should cost
// about what a single authority does. Each configuration runs in a child
// process of its own, so one's memory does not blur the other's.
// Run: build/bench/bench_fetch   (needs openssl and python3)
//
// build/bench/bench_fetch soak [ROUNDS] instead fetches through the network
// helper, as the program does, ROUNDS times (default 300) a 200 KiB body,
// letting the helper go after each, and prints this process's private dirty
// memory as it goes: it shows whether a fetch leaves anything behind in the
// program.
//
// build/bench/bench_fetch big [ROUNDS] fetches a body of the largest size
// accepted (64 MiB), through the network helper and inside the process, in
// turns, ROUNDS times each (default 3), each in a child process of its own,
// and prints for each the time the fetch took, the growth of the process's
// peak resident set over its size before the fetch and, through the helper,
// the helper's own peak.
#include "bridge/CurlFetcher.h"
#include "bridge/HelperFetcher.h"
#include "bridge/Roots.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <memory>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

using namespace wumble;

namespace {

constexpr int REQUESTS = 200;

double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

qint64 rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

qint64 privateDirtyKb()
{
    QFile f(QStringLiteral("/proc/self/smaps_rollup"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    qint64 kb = 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("Private_Dirty:"))
            kb += line.mid(14).trimmed().split(' ').first().toLongLong();
    }
    return kb;
}

// Counts answers that arrive on the fetcher's thread.
struct Answers {
    std::mutex m;
    std::condition_variable cv;
    int count = 0;
    int failed = 0;
    QString last;
    AnswerSink sink()
    {
        return [this](BridgeAnswer a) {
            std::lock_guard lock(m);
            ++count;
            if (!a.ok)
                ++failed;
            last = a.text;
            cv.notify_all();
        };
    }
    void waitFor(int n)
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return count >= n; });
    }
};

QString fetchOne(TextFetcher& f, const QString& url)
{
    Answers a;
    f.fetch(url, a.sink());
    a.waitFor(1);
    return a.failed ? QStringLiteral("!") + a.last : a.last;
}

// The child: one configuration. Prints "cpu-ms-per-answered kib-per-pending
// cpu-ms-per-pending".
int child(const QString& kind, const QString& caFile, const QString& base)
{
    QFile f(caFile);
    if (!f.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray testCa = f.readAll();
    const QByteArray bundle = kind == QLatin1String("roots") ? builtInRootCertificates() + "\n" + testCa : testCa;
    CurlFetcher fetcher(bundle);
    // One request first: libcurl, OpenSSL and the shared store are set up.
    const QString warm = fetchOne(fetcher, base + QStringLiteral("/ok"));
    if (warm != QLatin1String("hello")) {
        std::fprintf(stderr, "warm-up failed: %s\n", qPrintable(warm));
        return 3;
    }

    // Pending connections first, while the heap holds nothing freed that
    // they could reuse unseen.
    const qint64 rss0 = rssKb();
    double cpu0 = cpuMs();
    const QString key = kind + QString::number(QCoreApplication::applicationPid());
    Answers pending;
    for (int i = 0; i < REQUESTS; ++i)
        fetcher.fetch(base + QStringLiteral("/hold/") + key, pending.sink());
    // Wait until the server holds all of them.
    for (int tries = 0; tries < 600; ++tries) {
        if (fetchOne(fetcher, base + QStringLiteral("/waiting")).toInt() >= REQUESTS)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const double cpuPending = (cpuMs() - cpu0) / REQUESTS;
    const double kbPending = double(rssKb() - rss0) / REQUESTS;
    fetchOne(fetcher, base + QStringLiteral("/release/") + key);
    pending.waitFor(REQUESTS);
    cpu0 = cpuMs();
    Answers answered;
    for (int i = 0; i < REQUESTS; ++i)
        fetcher.fetch(base + QStringLiteral("/ok"), answered.sink());
    answered.waitFor(REQUESTS);
    const double cpuAnswered = (cpuMs() - cpu0) / REQUESTS;
    if (answered.failed) {
        std::fprintf(stderr, "%d requests failed: %s\n", answered.failed, qPrintable(answered.last));
        return 4;
    }

    std::printf("%.3f %.1f %.3f\n", cpuAnswered, kbPending, cpuPending);
    return 0;
}

// Fetches through the network helper, one helper per round.
int soak(int rounds, const QString& caFile, const QString& base)
{
    QFile f(caFile);
    if (!f.open(QIODevice::ReadOnly))
        return 2;
    HelperFetcher fetcher(f.readAll(), FetchRules{}, {QStringLiteral(WUMBLE_FETCH_HELPER)}, 0);
    const QString url = base + QStringLiteral("/size/%1").arg(200 * 1024);
    std::printf("%8s %18s\n", "round", "private dirty KiB");
    for (int round = 1; round <= rounds; ++round) {
        const QString body = fetchOne(fetcher, url);
        if (body.size() != 200 * 1024) {
            std::fprintf(stderr, "round %d failed: %s\n", round, qPrintable(body.left(200)));
            return 3;
        }
        // The helper goes once it has nothing to do; the thread that talked
        // to it ends after it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (round == 1 || round % 25 == 0)
            std::printf("%8d %18lld\n", round, qlonglong(privateDirtyKb()));
        std::fflush(stdout);
    }
    return 0;
}

qint64 statusKb(const QString& pid, const char* field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// The first running network helper among this process's children.
QString helperPid()
{
    for (const QFileInfo& task : QDir(QStringLiteral("/proc/self/task")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(task.filePath() + QStringLiteral("/children"));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& pid : children.readAll().split(' ')) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid.trimmed())));
            if (!pid.trimmed().isEmpty() && comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "wumble-fetch")
                return QString::fromLatin1(pid.trimmed());
        }
    }
    return {};
}

// CPU milliseconds of the process `pid` so far.
double cpuMsOf(const QString& pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid.isEmpty() || !f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// The child of `big`: one 64 MiB fetch, through the helper or in this
// process. Prints "milliseconds program-peak-growth-KiB helper-peak-KiB
// CPU-milliseconds" (the CPU time of this process and the helper).
int bigChild(const QString& how, const QString& caFile, const QString& base)
{
    QFile f(caFile);
    if (!f.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray ca = f.readAll();
    std::unique_ptr<TextFetcher> fetcher;
    if (how == QLatin1String("helper"))
        fetcher = std::make_unique<HelperFetcher>(ca, FetchRules{}, QStringList{QStringLiteral(WUMBLE_FETCH_HELPER)});
    else
        fetcher = std::make_unique<CurlFetcher>(ca);
    // Warmed up: libraries loaded, the helper running, a TLS set-up done.
    if (fetchOne(*fetcher, base + QStringLiteral("/ok")) != QLatin1String("hello"))
        return 3;
    const qint64 before = statusKb(QStringLiteral("self"), "VmRSS");
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return 4;
    clear.close();
    const double cpuBefore = cpuMs() + cpuMsOf(helperPid());
    const auto start = std::chrono::steady_clock::now();
    const QString body = fetchOne(*fetcher, base + QStringLiteral("/size/%1").arg(MAX_BODY_BYTES));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (body.size() != MAX_BODY_BYTES) {
        std::fprintf(stderr, "the fetch failed: %s\n", qPrintable(body.left(200)));
        return 5;
    }
    const qint64 peak = statusKb(QStringLiteral("self"), "VmHWM") - before;
    const QString helper = helperPid();
    std::printf("%lld %lld %lld %.0f\n", qlonglong(ms.count()), qlonglong(peak),
                qlonglong(helper.isEmpty() ? 0 : statusKb(helper, "VmHWM")), cpuMs() + cpuMsOf(helper) - cpuBefore);
    return 0;
}

// Fetches of 64 MiB through the helper and in the process, in turns.
int big(int rounds, const QString& caFile, const QString& base)
{
    std::printf("body %lld MiB\n%-14s %10s %24s %18s %10s\n", qlonglong(MAX_BODY_BYTES >> 20), "fetched", "ms",
                "program peak growth MiB", "helper peak MiB", "CPU ms");
    double totals[2][3] = {};
    double fastest[2] = {1e18, 1e18};
    const char* const ways[] = {"helper", "in-process"};
    for (int round = 0; round < rounds; ++round) {
        for (int w = 0; w < 2; ++w) {
            QProcess c;
            c.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            c.start(QCoreApplication::applicationFilePath(), {"bigchild", ways[w], caFile, base});
            if (!c.waitForFinished(600000) || c.exitCode() != 0) {
                std::fprintf(stderr, "the %s run failed\n", ways[w]);
                return 1;
            }
            const QList<QByteArray> v = c.readAllStandardOutput().trimmed().split(' ');
            if (v.size() != 4)
                return 1;
            totals[w][0] += v[0].toDouble();
            totals[w][1] += v[1].toDouble() / 1024;
            totals[w][2] += v[3].toDouble();
            fastest[w] = std::min(fastest[w], v[0].toDouble());
            std::printf("%-14s %10lld %24.1f %18.1f %10lld\n", ways[w], v[0].toLongLong(), v[1].toDouble() / 1024,
                        v[2].toDouble() / 1024, v[3].toLongLong());
            std::fflush(stdout);
        }
    }
    std::printf("helper/in-process: time %.2f (fastest %.2f), CPU %.2f, program peak growth %.2f; "
                "program peak growth / body %.2f\n",
                totals[0][0] / totals[1][0], fastest[0] / fastest[1], totals[0][2] / totals[1][2],
                totals[0][1] / totals[1][1], totals[0][1] / rounds / double(MAX_BODY_BYTES >> 20));
    return 0;
}

bool run(const QString& program, const QStringList& args, const QString& dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("child"))
        return child(args[2], args[3], args[4]);
    if (args.size() == 5 && args[1] == QLatin1String("bigchild"))
        return bigChild(args[2], args[3], args[4]);
    const bool soaking = args.size() >= 2 && args[1] == QLatin1String("soak");
    const bool bigBodies = args.size() >= 2 && args[1] == QLatin1String("big");

    QTemporaryDir dir;
    const QString d = dir.path();
    const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    QFile ext(d + QStringLiteral("/server.ext"));
    if (!ext.open(QIODevice::WriteOnly))
        return 1;
    ext.write("basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n");
    ext.close();
    if (!run("openssl", QStringList{"req", "-x509"} + ec + QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=bench CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"}, d)
        || !run("openssl", QStringList{"req"} + ec + QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"}, d)
        || !run("openssl", {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext"}, d)
        || !run("openssl", QStringList{"req"} + ec + QStringList{"-keyout", "other.key", "-out", "other.csr", "-subj", "/CN=other.example"}, d)
        || !run("openssl", {"x509", "-req", "-in", "other.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out", "other.pem", "-days", "2"}, d)) {
        std::fprintf(stderr, "openssl failed\n");
        return 1;
    }

    const QString script = QStringLiteral(WUMBLE_SOURCE_DIR "/tests/bridge/fetch_servers.py");
    QProcess servers;
    servers.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    servers.start(QStringLiteral("/usr/bin/python3"), {script, d + "/server.pem", d + "/server.key", d + "/other.pem", d + "/other.key"});
    if (!servers.waitForStarted() || !servers.waitForReadyRead(15000))
        return 1;
    const QList<QByteArray> ports = servers.readLine().trimmed().split(' ');
    if (ports.size() < 2)
        return 1;
    const QString base = QStringLiteral("https://127.0.0.1:%1").arg(QString::fromLatin1(ports[1]));

    if (soaking || bigBodies) {
        const int rounds = args.size() >= 3 ? args[2].toInt() : 0;
        const int status = soaking ? soak(rounds > 0 ? rounds : 300, d + "/ca.pem", base)
                                   : big(rounds > 0 ? rounds : 3, d + "/ca.pem", base);
        servers.closeWriteChannel();
        if (!servers.waitForFinished(5000))
            servers.kill();
        return status;
    }
    std::printf("%d concurrent requests per figure; roots: %lld certificates in the built-in list\n", REQUESTS,
                qlonglong(builtInRootCertificates().count("-----BEGIN CERTIFICATE-----")));
    std::printf("%-22s %22s %24s %24s\n", "trusted store", "CPU ms/answered req", "KiB/pending connection",
                "CPU ms/pending req");
    double figures[2][3] = {};
    const char* const kinds[] = {"single", "roots"};
    for (int k = 0; k < 2; ++k) {
        QProcess c;
        c.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        c.start(QCoreApplication::applicationFilePath(), {"child", kinds[k], d + "/ca.pem", base});
        if (!c.waitForFinished(600000) || c.exitCode() != 0) {
            std::fprintf(stderr, "the %s run failed\n", kinds[k]);
            return 1;
        }
        const QList<QByteArray> v = c.readAllStandardOutput().trimmed().split(' ');
        for (int i = 0; i < 3 && i < v.size(); ++i)
            figures[k][i] = v[i].toDouble();
        std::printf("%-22s %22.3f %24.1f %24.3f\n", k == 0 ? "one authority" : "built-in list (shared)",
                    figures[k][0], figures[k][1], figures[k][2]);
    }
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("%-22s %22.2f %24.2f %24.2f\n", "ratio list/one", ratio(figures[1][0], figures[0][0]),
                ratio(figures[1][1], figures[0][1]), ratio(figures[1][2], figures[0][2]));
    servers.closeWriteChannel();
    if (!servers.waitForFinished(5000))
        servers.kill();
    return 0;
}
