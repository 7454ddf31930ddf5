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
    const bool soaking = args.size() >= 2 && args[1] == QLatin1String("soak");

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

    if (soaking) {
        const int status = soak(args.size() >= 3 ? args[2].toInt() : 300, d + "/ca.pem", base);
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
