// SPDX-License-Identifier: MIT
// fetch_text end to end, as the program does it: the command dispatch and
// the network helper (the real wumble-fetch, started by the program's side
// of the bridge) against local HTTPS, HTTP and proxy servers, the view's
// fetchText, helpers that misbehave, and a few checks of the libcurl fetcher
// inside this process where that shows more.
#include "bridge/CurlFetcher.h"
#include "bridge/FetchWire.h"
#include "bridge/HelperFetcher.h"
#include "bridge/Roots.h"
#include "bridge/HostBridge.h"
#include "view/FetchText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <mutex>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>

using namespace wumble;

namespace {

const char* const PROXY_VARS[] = {"HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy",
                                  "ALL_PROXY",   "all_proxy",   "NO_PROXY",   "no_proxy"};

// A TCP socket listening on a free port of 127.0.0.1 that never accepts: the
// kernel completes connections to it, and nothing ever answers.
class SilentListener {
public:
    SilentListener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) == 0 && ::listen(fd_, 16) == 0
            && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    int port() const { return port_; }
    // Whether a connection is waiting in the queue.
    bool connected() const
    {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Every child process of this process, zombies included.
QList<pid_t> childProcesses()
{
    QList<pid_t> found;
    for (const QFileInfo& task : QDir(QStringLiteral("/proc/self/task")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(task.filePath() + QStringLiteral("/children"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& pid : f.readAll().split(' ')) {
            if (!pid.trimmed().isEmpty())
                found << pid_t(pid.trimmed().toInt());
        }
    }
    return found;
}

// The network helpers this process has running.
QList<pid_t> helpers()
{
    QList<pid_t> found;
    for (const pid_t pid : childProcesses()) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "wumble-fetch")
            found << pid;
    }
    return found;
}

// The network helpers started since it was made (a stand-alone fetch may
// have one of its own running).
class NewHelpers {
public:
    QList<pid_t> now() const
    {
        QList<pid_t> pids = helpers();
        pids.removeIf([this](pid_t p) { return before_.contains(p); });
        return pids;
    }

private:
    const QList<pid_t> before_ = helpers();
};

// One fetch through `fetcher`, waited for.
BridgeAnswer fetchThrough(TextFetcher& fetcher, const QString& url)
{
    std::promise<BridgeAnswer> promise;
    std::future<BridgeAnswer> answer = promise.get_future();
    fetcher.fetch(url, [&promise](BridgeAnswer a) { promise.set_value(std::move(a)); });
    if (answer.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
        return {false, QStringLiteral("(no answer)")};
    return answer.get();
}

// A port that refuses connections: bound once, then released.
int deadPort()
{
    SilentListener l;
    return l.port();
}

// Sets environment variables for one test and puts the old values back.
class EnvScope {
public:
    void set(const char* name, const QByteArray& value)
    {
        if (!saved_.contains(name))
            saved_.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv(name, value);
    }
    ~EnvScope()
    {
        for (auto it = saved_.cbegin(); it != saved_.cend(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

private:
    QMap<QByteArray, std::optional<QByteArray>> saved_;
};

// Records what reaches it and answers nothing.
class SpyFetcher final : public TextFetcher {
public:
    void fetch(const QString& url, AnswerSink) override { urls << url; }
    QStringList urls;
};

// One request in flight through a bridge; `answer` fills in on the main thread.
struct Pending {
    QObject context;
    std::optional<BridgeAnswer> answer;
    int calls = 0;

    void start(HostBridge& bridge, const QString& name, const QVariantMap& args)
    {
        bridge.invoke(name, args, &context, [this](const BridgeAnswer& a) {
            answer = a;
            ++calls;
        });
    }
    bool wait(int ms = 10000)
    {
        return QTest::qWaitFor([this] { return answer.has_value(); }, ms);
    }
};

// A field of /proc/self/status in KiB (VmRSS, VmHWM, VmSize...).
qint64 statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Room left for a fetch in the child that runs under an address-space limit:
// enough to receive the body, not enough for its decoded copy (twice its size).
constexpr qint64 UNDER_LIMIT_BODY = 48 * 1024 * 1024;
constexpr qint64 UNDER_LIMIT_ROOM = 2 * UNDER_LIMIT_BODY;

// Lowers the soft address-space limit to what the process uses now plus
// `room`; the hard limit stays as it is.
bool lowerAddressLimit(qint64 room)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0)
        return false;
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, rlim_t(statusKb("VmSize") * 1024 + room));
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

// The child's side: fetches a warm-up URL (so libcurl, TLS and the worker's
// heap are set up), limits the address space to what it uses now plus
// UNDER_LIMIT_ROOM, fetches the URL, prints the answer and exits normally.
int fetchUnderAddressLimit(const QByteArray& url, const QByteArray& warmUp, const QByteArray& caFile)
{
    QFile ca(QString::fromLocal8Bit(caFile));
    if (!ca.open(QIODevice::ReadOnly))
        return 2;
    CurlFetcher fetcher(ca.readAll());
    const auto once = [&fetcher](const QByteArray& u) {
        std::promise<BridgeAnswer> p;
        std::future<BridgeAnswer> f = p.get_future();
        fetcher.fetch(QString::fromUtf8(u), [&p](BridgeAnswer a) { p.set_value(std::move(a)); });
        return f.get();
    };
    if (!once(warmUp).ok)
        return 3;
    if (!lowerAddressLimit(UNDER_LIMIT_ROOM))
        return 4;
    const BridgeAnswer a = once(url);
    std::printf("%s %s\n", a.ok ? "ok" : "failed", a.ok ? "" : qPrintable(a.text));
    std::fflush(stdout);
    return 0;
}

// The child of answerWithoutMemory: fetches twice through the helper at
// `helper` under an address-space limit that leaves no room for the first
// answer, printing each answer on a line.
int fetchThroughHelperUnderLimit(const QByteArray& helper)
{
    HelperFetcher fetcher({}, FetchRules{}, {QString::fromLocal8Bit(helper)});
    if (!lowerAddressLimit(UNDER_LIMIT_BODY))
        return 4;
    for (int i = 0; i < 2; ++i) {
        const BridgeAnswer a = fetchThrough(fetcher, QStringLiteral("https://example.invalid/"));
        std::printf("%s %s\n", a.ok ? "ok" : "failed", qPrintable(a.text));
    }
    std::fflush(stdout);
    return 0;
}

bool run(QString program, const QStringList& args, const QString& dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

class TstFetch : public QObject {
    Q_OBJECT

public:
    // Run before the application object: the test executable started with
    // WUMBLE_FETCH_UNDER_LIMIT set is the child of allocationFailureAnswered.
    static void initMain()
    {
        const QByteArray url = qgetenv("WUMBLE_FETCH_UNDER_LIMIT");
        if (!url.isEmpty())
            std::exit(fetchUnderAddressLimit(url, qgetenv("WUMBLE_FETCH_WARM_UP"), qgetenv("WUMBLE_FETCH_CA")));
        const QByteArray helper = qgetenv("WUMBLE_HELPER_UNDER_LIMIT");
        if (!helper.isEmpty())
            std::exit(fetchThroughHelperUnderLimit(helper));
    }

private:
    QTemporaryDir dir_;
    QProcess servers_;
    int httpsPort_ = 0, httpPort_ = 0, proxyPort_ = 0, otherHostPort_ = 0, tls11Port_ = 0;
    QByteArray testCa_;
    std::unique_ptr<CommandBridge> bridge_;  // through the network helper, as the program fetches

    // The bridge as the program builds it, trusting the test authority.
    std::unique_ptr<CommandBridge> shippedBridge(QByteArray roots = {}) const
    {
        return std::make_unique<CommandBridge>(
            std::make_shared<HelperFetcher>(roots.isEmpty() ? testCa_ : roots, FetchRules{}, fetchHelperPaths()));
    }

    // Writes the misbehaving helper in `mode` to `path`, as a program.
    static bool writeFakeHelper(const QString& path, const QString& mode)
    {
        QFile script(qEnvironmentVariable("WUMBLE_SOURCE_DIR") + QStringLiteral("/tests/bridge/fake_helper.py"));
        QFile f(path);
        if (!script.open(QIODevice::ReadOnly) || !f.open(QIODevice::WriteOnly))
            return false;
        f.write("#!/usr/bin/python3\nMODE = '" + mode.toLatin1() + "'\nBUILD = '" + QByteArray(wire::BUILD_NAME) + "'\n");
        f.write(script.readAll());
        f.close();
        return f.setPermissions(f.permissions() | QFile::ExeOwner);
    }

    QString https(const QString& path) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(httpsPort_).arg(path);
    }
    QString http(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(httpPort_).arg(path);
    }
    std::optional<BridgeAnswer> fetch(const QString& url, HostBridge* bridge = nullptr, int ms = 10000)
    {
        Pending p;
        p.start(bridge ? *bridge : *bridge_, QStringLiteral("fetch_text"), {{QStringLiteral("url"), url}});
        p.wait(ms);
        return p.answer;
    }
    // The proxy's log lines written since the last call. The proxy logs a
    // request before passing it on, so its line is in the pipe before the
    // answer arrives.
    QStringList proxyLog()
    {
        servers_.waitForReadyRead(20);
        QStringList lines;
        for (const QByteArray& l : servers_.readAllStandardOutput().split('\n')) {
            if (!l.isEmpty())
                lines << QString::fromUtf8(l);
        }
        return lines;
    }

private slots:
    void initTestCase()
    {
        for (const char* v : PROXY_VARS)
            qunsetenv(v);
        QVERIFY(dir_.isValid());
        const QString d = dir_.path();
        // A test authority and a server certificate for 127.0.0.1 signed by it.
        const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        QVERIFY(run(QStringLiteral("openssl"),
                    QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                        + QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "30", "-subj",
                                      "/CN=wumble test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                                      "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
                    d));
        QVERIFY(run(QStringLiteral("openssl"),
                    QStringList{QStringLiteral("req")} + ec
                        + QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"},
                    d));
        QFile ext(d + QStringLiteral("/server.ext"));
        QVERIFY(ext.open(QIODevice::WriteOnly));
        ext.write("basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n"
                  "extendedKeyUsage=serverAuth\n");
        ext.close();
        QVERIFY(run(QStringLiteral("openssl"),
                    {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                     "-out", "server.pem", "-days", "30", "-extfile", "server.ext"},
                    d));
        // A certificate from the same authority for another host name.
        QVERIFY(run(QStringLiteral("openssl"),
                    QStringList{QStringLiteral("req")} + ec
                        + QStringList{"-keyout", "other.key", "-out", "other.csr", "-subj", "/CN=other.example"},
                    d));
        QFile otherExt(d + QStringLiteral("/other.ext"));
        QVERIFY(otherExt.open(QIODevice::WriteOnly));
        otherExt.write("basicConstraints=CA:FALSE\nsubjectAltName=DNS:other.example\nextendedKeyUsage=serverAuth\n");
        otherExt.close();
        QVERIFY(run(QStringLiteral("openssl"),
                    {"x509", "-req", "-in", "other.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                     "-out", "other.pem", "-days", "30", "-extfile", "other.ext"},
                    d));
        QFile ca(d + QStringLiteral("/ca.pem"));
        QVERIFY(ca.open(QIODevice::ReadOnly));
        testCa_ = ca.readAll();

        // From the source tree: __FILE__ is relative when ccache rewrites paths.
        const QString script = qEnvironmentVariable("WUMBLE_SOURCE_DIR") + QStringLiteral("/tests/bridge/fetch_servers.py");
        servers_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        servers_.start(QStringLiteral("/usr/bin/python3"),
                       {script, d + QStringLiteral("/server.pem"), d + QStringLiteral("/server.key"),
                        d + QStringLiteral("/other.pem"), d + QStringLiteral("/other.key")});
        QVERIFY(servers_.waitForStarted());
        QVERIFY(QTest::qWaitFor([this] { return servers_.canReadLine(); }, 15000));
        const QList<QByteArray> ports = servers_.readLine().trimmed().split(' ');
        QCOMPARE(ports.size(), 6);
        httpsPort_ = ports[1].toInt();
        httpPort_ = ports[2].toInt();
        proxyPort_ = ports[3].toInt();
        otherHostPort_ = ports[4].toInt();
        tls11Port_ = ports[5].toInt();

        bridge_ = shippedBridge();
    }

    void cleanupTestCase()
    {
        bridge_.reset();
        servers_.closeWriteChannel();
        if (!servers_.waitForFinished(5000)) {
            servers_.kill();
            servers_.waitForFinished();
        }
    }

    void bodies_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::newRow("200") << "/ok" << "hello";
        QTest::newRow("404 is a success") << "/missing" << "not here";
        QTest::newRow("500 is a success") << "/error" << "broken";
        QTest::newRow("E9 between letters, latin-1 declared") << "/e9" << QStringLiteral("a\uFFFDb");
        QTest::newRow("leading BOM kept") << "/bom" << QStringLiteral("\uFEFFhi");
        QTest::newRow("empty body") << "/empty" << "";
        QTest::newRow("10 redirects followed") << "/redirect/10" << "landed";
    }
    void bodies()
    {
        QFETCH(QString, path);
        QFETCH(QString, body);
        const auto a = fetch(https(path));
        QVERIFY(a);
        QVERIFY2(a->ok, qPrintable(a->text));
        QCOMPARE(a->text, body);
    }

    // Each failure is answered with one line that never repeats the URL.
    void failures_data()
    {
        QTest::addColumn<QString>("url");   // {https}, {silent}, {dead}: ports filled in
        QTest::addColumn<QString>("text");  // the exact answer, or empty for any other
        QTest::newRow("11th redirect") << "https://127.0.0.1:{https}/redirect/11?key=SECRET" << "";
        QTest::newRow("upper-case scheme") << "HTTPS://127.0.0.1:{silent}/SECRET" << "https only";
        QTest::newRow("plain http") << "http://127.0.0.1:{silent}/SECRET" << "https only";
        QTest::newRow("space before") << " https://127.0.0.1:{silent}/SECRET" << "https only";
        QTest::newRow("U+FEFF before") << QStringLiteral("\uFEFFhttps://127.0.0.1:{silent}/SECRET") << "https only";
        QTest::newRow("too short") << "https:/" << "https only";
        QTest::newRow("https:// alone") << "https://" << "";
        QTest::newRow("port out of range") << "https://127.0.0.1:99999/SECRET" << "";
        QTest::newRow("connection refused") << "https://127.0.0.1:{dead}/SECRET" << "";
    }
    void failures()
    {
        QFETCH(QString, url);
        QFETCH(QString, text);
        SilentListener listener;
        url.replace(QLatin1String("{https}"), QString::number(httpsPort_))
            .replace(QLatin1String("{silent}"), QString::number(listener.port()))
            .replace(QLatin1String("{dead}"), QString::number(deadPort()));
        const auto a = fetch(url);
        QVERIFY(a);
        QVERIFY(!a->ok);
        if (text.isEmpty())
            QVERIFY2(!a->text.isEmpty() && a->text != QLatin1String("https only"), qPrintable(a->text));
        else
            QCOMPARE(a->text, text);
        QVERIFY(!a->text.contains(QLatin1Char('\n')));
        QVERIFY(!a->text.contains(QLatin1String("SECRET")));
        QVERIFY(!a->text.contains(QLatin1String("127.0.0.1")));
        // Refused before any connection: the listener's queue stays empty.
        QTest::qWait(100);
        QVERIFY2(!listener.connected(), "a refused URL opened a connection");
    }

    // A body may be as large as the ceiling; one byte more fails the
    // request, whether the length is declared or not.
    void bodyCeiling_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ok");
        const QString max = QString::number(MAX_BODY_BYTES), over = QString::number(MAX_BODY_BYTES + 1);
        QTest::newRow("64 MiB, declared") << "/size/" + max << true;
        QTest::newRow("64 MiB, chunked") << "/chunked/" + max << true;
        QTest::newRow("one byte over, declared") << "/size/" + over << false;
        QTest::newRow("one byte over, chunked") << "/chunked/" + over << false;
    }
    void bodyCeiling()
    {
        QFETCH(QString, path);
        QFETCH(bool, ok);
        const auto a = fetch(https(path), nullptr, 120000);
        QVERIFY(a);
        if (ok) {
            QVERIFY2(a->ok, qPrintable(a->text));
            QCOMPARE(a->text.size(), MAX_BODY_BYTES);
            QVERIFY(a->text.startsWith(QLatin1Char('a')) && a->text.endsWith(QLatin1Char('a')));
        } else {
            QVERIFY(!a->ok);
            QCOMPARE(a->text, QStringLiteral("the response is larger than 64 MiB"));
        }
    }

    // A stream that never ends is cut at the ceiling: the fetcher's process
    // grows by about the ceiling at most and gives the memory back
    // afterwards. In this process, where its memory can be watched.
    void endlessStreamStopped()
    {
        const qint64 before = statusKb("VmRSS");
        QVERIFY(before > 0);
        {
            // Resets the peak (VmHWM) to the current size.
            QFile clear(QStringLiteral("/proc/self/clear_refs"));
            QVERIFY(clear.open(QIODevice::WriteOnly) && clear.write("5") == 1);
        }
        CommandBridge inProcess(std::make_shared<CurlFetcher>(testCa_));
        const auto a = fetch(https(QStringLiteral("/chunked/endless")), &inProcess, 120000);
        QVERIFY(a);
        QVERIFY(!a->ok);
        QCOMPARE(a->text, QStringLiteral("the response is larger than 64 MiB"));
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer holds freed blocks back and adds its own shadow
        // memory, so the process's size says nothing about the fetcher there.
        return;
#endif
        const qint64 ceilingKb = MAX_BODY_BYTES / 1024;
        const qint64 grown = statusKb("VmHWM") - before, kept = statusKb("VmRSS") - before;
        QVERIFY2(grown < 2 * ceilingKb, qPrintable(QStringLiteral("grew by %1 KiB").arg(grown)));
        QVERIFY2(kept < ceilingKb / 4, qPrintable(QStringLiteral("kept %1 KiB").arg(kept)));
    }

    // A body that arrives but whose decoded copy finds no memory is a
    // failure answer, not the end of the process. Run in a child under an
    // address-space limit.
    void allocationFailureAnswered()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("an address-space limit and AddressSanitizer's shadow memory do not go together");
#endif
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WUMBLE_FETCH_UNDER_LIMIT"),
                   https(QStringLiteral("/size/%1").arg(UNDER_LIMIT_BODY)));
        env.insert(QStringLiteral("WUMBLE_FETCH_WARM_UP"), https(QStringLiteral("/ok")));
        env.insert(QStringLiteral("WUMBLE_FETCH_CA"), dir_.path() + QStringLiteral("/ca.pem"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(),
                 QStringLiteral("failed the response does not fit in memory"));
    }

    void requestAsReceived()
    {
        const auto a = fetch(https(QStringLiteral("/headers")));
        QVERIFY(a && a->ok);
        QStringList lines = a->text.split(QLatin1Char('\n'));
        QCOMPARE(lines.takeFirst(), QStringLiteral("GET /headers HTTP/1.1"));
        const QString tls = lines.takeLast();
        QVERIFY2(tls == QLatin1String("tls: TLSv1.3") || tls == QLatin1String("tls: TLSv1.2"), qPrintable(tls));
        QCOMPARE(lines.takeLast(), QStringLiteral("alpn: http/1.1"));
        QCOMPARE(lines, (QStringList{QStringLiteral("host: 127.0.0.1:%1").arg(httpsPort_),
                                     QStringLiteral("accept: */*")}));
    }

    // The shipped program trusts only its built-in list, whatever the
    // environment says about certificate stores.
    void builtInRootsRefuseTestServer()
    {
        const QByteArray roots = builtInRootCertificates();
        QVERIFY(roots.count("-----BEGIN CERTIFICATE-----") > 50);
        QVERIFY(!roots.contains(testCa_));

        EnvScope env;
        const QByteArray caFile = (dir_.path() + QStringLiteral("/ca.pem")).toUtf8();
        env.set("SSL_CERT_FILE", caFile);
        env.set("SSL_CERT_DIR", dir_.path().toUtf8());
        env.set("CURL_CA_BUNDLE", caFile);
        const auto shipped = shippedBridge(roots);
        const auto a = fetch(https(QStringLiteral("/ok")), shipped.get());
        QVERIFY(a);
        QVERIFY(!a->ok);
        QVERIFY(a->text.contains(QLatin1String("certificate"), Qt::CaseInsensitive)
                || a->text.contains(QLatin1String("SSL"), Qt::CaseInsensitive));
    }

    // Peers signed by a trusted authority are refused all the same when the
    // certificate names another host or the server offers no TLS newer than 1.1.
    void refusedPeers_data()
    {
        QTest::addColumn<bool>("otherHost");
        QTest::newRow("certificate for another host") << true;
        QTest::newRow("TLS 1.1 at most") << false;
    }
    void refusedPeers()
    {
        QFETCH(bool, otherHost);
        const int port = otherHost ? otherHostPort_ : tls11Port_;
        const auto a = fetch(QStringLiteral("https://127.0.0.1:%1/ok").arg(port));
        QVERIFY(a);
        QVERIFY2(!a->ok, qPrintable(a->text));
        QVERIFY(!a->text.isEmpty());
    }

    // Connections ask for TCP keep-alive probes, so a peer that vanished is
    // noticed: the kernel runs the keep-alive timer on the idle connection.
    void keepAliveOnConnections()
    {
        SilentListener listener;
        auto bridge = shippedBridge();
        Pending stuck;
        stuck.start(*bridge, QStringLiteral("fetch_text"),
                    {{QStringLiteral("url"), QStringLiteral("https://127.0.0.1:%1/").arg(listener.port())}});
        QTRY_VERIFY(listener.connected());
        // /proc/net/tcp: remote address 127.0.0.1 and the listener's port,
        // state 01 (established), timer kind 2 (keep-alive).
        const QByteArray remote = QByteArray("0100007F:") + QByteArray::number(listener.port(), 16).toUpper().rightJustified(4, '0');
        const auto timerKind = [&remote]() -> QByteArray {
            QFile f(QStringLiteral("/proc/net/tcp"));
            if (!f.open(QIODevice::ReadOnly))
                return "unreadable";
            for (const QByteArray& line : f.readAll().split('\n')) {
                const QList<QByteArray> col = line.simplified().split(' ');
                if (col.size() > 5 && col[2] == remote && col[3] == "01")
                    return col[5].left(2);
            }
            return "no connection";
        };
        QTRY_COMPARE(timerKind(), QByteArray("02"));
    }

    void answersInCompletionOrder_data()
    {
        QTest::addColumn<bool>("secondFirst");
        QTest::newRow("second request answers first") << true;
        QTest::newRow("first request answers first") << false;
    }
    void answersInCompletionOrder()
    {
        QFETCH(bool, secondFirst);
        const QString tag = QString::number(QRandomGenerator::global()->generate());
        const QString a = QStringLiteral("a") + tag, b = QStringLiteral("b") + tag;
        QStringList order;
        QObject ctx;
        for (const QString& key : {a, b}) {
            bridge_->invoke(QStringLiteral("fetch_text"), {{QStringLiteral("url"), https(QStringLiteral("/hold/") + key)}},
                            &ctx, [&order](const BridgeAnswer& r) { order << r.text; });
        }
        QTest::qWait(50);
        QVERIFY(order.isEmpty());
        const QString first = secondFirst ? b : a, second = secondFirst ? a : b;
        QVERIFY(fetch(https(QStringLiteral("/release/") + first))->ok);
        QTRY_COMPARE(order, QStringList{first});
        QVERIFY(fetch(https(QStringLiteral("/release/") + second))->ok);
        QTRY_COMPARE(order, (QStringList{first, second}));
    }

    // A server that takes the connection and never answers holds up nothing,
    // and dropping the fetcher does not wait for it.
    void silentServerBlocksNothing()
    {
        SilentListener listener;
        auto bridge = shippedBridge();
        Pending stuck;
        stuck.start(*bridge, QStringLiteral("fetch_text"),
                    {{QStringLiteral("url"), QStringLiteral("https://127.0.0.1:%1/").arg(listener.port())}});
        QTRY_VERIFY(listener.connected());
        for (int i = 0; i < 3; ++i) {
            const auto a = fetch(https(QStringLiteral("/ok")), bridge.get());
            QVERIFY(a && a->ok);
        }
        QVERIFY(!stuck.answer);
        bridge.reset();
        QTest::qWait(50);
        QCOMPARE(stuck.calls, 0);
    }

    // A server slower than the quiet time is not a stuck helper: once the
    // helper has acknowledged the request it owes nothing but the answer,
    // and it shows by its acknowledgements that it still reads. The request
    // is held at the server for several quiet times, then answered.
    void slowServerOutlastsTheQuietTime()
    {
        // Still some twenty times what the helper takes to greet.
        constexpr int QUIET_MS = 500;
        const QString key = QStringLiteral("slow") + QString::number(QRandomGenerator::global()->generate());
        HelperFetcher fetcher(testCa_, FetchRules{}, fetchHelperPaths(), HelperFetcher::DEFAULT_LINGER_MS, QUIET_MS);
        std::promise<BridgeAnswer> held;
        std::future<BridgeAnswer> answer = held.get_future();
        fetcher.fetch(https(QStringLiteral("/hold/") + key), [&held](BridgeAnswer a) { held.set_value(std::move(a)); });
        QTest::qWait(4 * QUIET_MS);
        QVERIFY(fetch(https(QStringLiteral("/release/") + key))->ok);
        QCOMPARE(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        const BridgeAnswer a = answer.get();
        QVERIFY2(a.ok, qPrintable(a.text));
        QCOMPARE(a.text, key);
    }

    void proxies_data()
    {
        QTest::addColumn<QStringList>("env");  // NAME=value; {proxy} and {dead} filled in
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("log");  // what the proxy sees; {https} and {http} filled in

        QTest::newRow("HTTPS_PROXY before https_proxy")
            << QStringList{"HTTPS_PROXY=http://{proxy}", "https_proxy=http://{dead}"} << "/ok"
            << QStringList{"CONNECT 127.0.0.1:{https}"};
        QTest::newRow("https_proxy alone") << QStringList{"https_proxy=http://{proxy}"} << "/ok"
                                           << QStringList{"CONNECT 127.0.0.1:{https}"};
        QTest::newRow("ALL_PROXY without a specific one")
            << QStringList{"ALL_PROXY=http://{proxy}", "HTTP_PROXY=http://{dead}"} << "/ok"
            << QStringList{"CONNECT 127.0.0.1:{https}"};
        QTest::newRow("NO_PROXY host reached directly")
            << QStringList{"HTTPS_PROXY=http://{dead}", "NO_PROXY=localhost,127.0.0.1"} << "/ok" << QStringList{};
        QTest::newRow("NO_PROXY before no_proxy")
            << QStringList{"HTTPS_PROXY=http://{proxy}", "NO_PROXY=example.invalid", "no_proxy=127.0.0.1"} << "/ok"
            << QStringList{"CONNECT 127.0.0.1:{https}"};
        QTest::newRow("plain-http redirect target takes HTTP_PROXY")
            << QStringList{"HTTPS_PROXY=http://{proxy}", "HTTP_PROXY=http://{proxy}", "http_proxy=http://{dead}"}
            << "/to-plain" << QStringList{"CONNECT 127.0.0.1:{https}", "GET http://127.0.0.1:{http}/ok"};
        QTest::newRow("plain-http redirect target ignores HTTPS_PROXY")
            << QStringList{"HTTPS_PROXY=http://{proxy}"} << "/to-plain"
            << QStringList{"CONNECT 127.0.0.1:{https}"};
    }
    void proxies()
    {
        QFETCH(QStringList, env);
        QFETCH(QString, path);
        QFETCH(QStringList, log);
        const QString proxy = QStringLiteral("127.0.0.1:%1").arg(proxyPort_);
        const QString dead = QStringLiteral("127.0.0.1:%1").arg(deadPort());
        proxyLog();
        EnvScope scope;
        for (QString e : env) {
            e.replace(QLatin1String("{proxy}"), proxy).replace(QLatin1String("{dead}"), dead);
            const qsizetype eq = e.indexOf(QLatin1Char('='));
            scope.set(e.left(eq).toLatin1().constData(), e.mid(eq + 1).toUtf8());
        }
        // A helper of its own: a helper takes its proxy settings when it starts.
        const auto bridge = shippedBridge();
        const auto a = fetch(https(path), bridge.get());
        QVERIFY(a);
        QVERIFY2(a->ok, qPrintable(a->text));
        QCOMPARE(a->text, QStringLiteral("hello"));
        for (QString& l : log)
            l.replace(QLatin1String("{https}"), QString::number(httpsPort_))
                .replace(QLatin1String("{http}"), QString::number(httpPort_));
        QCOMPARE(proxyLog(), log);
    }

    void commandChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<QStringList>("mentions");
        const QVariantMap url{{QStringLiteral("url"), QStringLiteral("https://example.invalid/")}};
        QTest::newRow("unknown command") << "fetch_html" << url << QStringList{"unknown", "fetch_html"};
        QTest::newRow("empty command name") << "" << url << QStringList{"unknown"};
        QTest::newRow("missing url") << "fetch_text" << QVariantMap{{QStringLiteral("uri"), QStringLiteral("x")}}
                                     << QStringList{"`url`", "fetch_text"};
        QTest::newRow("url not a text") << "fetch_text" << QVariantMap{{QStringLiteral("url"), 42}}
                                        << QStringList{"`url`", "fetch_text"};
    }
    void commandChecks()
    {
        QFETCH(QString, name);
        QFETCH(QVariantMap, args);
        QFETCH(QStringList, mentions);
        auto spy = std::make_shared<SpyFetcher>();
        CommandBridge bridge(spy);
        Pending p;
        p.start(bridge, name, args);
        QVERIFY(!p.answer);  // answered as an event, never inside invoke
        QVERIFY(p.wait());
        QVERIFY(!p.answer->ok);
        for (const QString& m : mentions)
            QVERIFY2(p.answer->text.contains(m), qPrintable(p.answer->text));
        QVERIFY(spy->urls.isEmpty());
    }

    // An answer for a caller that is gone is dropped on the main thread.
    void answerForDeletedCaller()
    {
        const QString key = QStringLiteral("gone") + QString::number(QRandomGenerator::global()->generate());
        int calls = 0;
        {
            QObject ctx;
            bridge_->invoke(QStringLiteral("fetch_text"), {{QStringLiteral("url"), https(QStringLiteral("/hold/") + key)}},
                            &ctx, [&calls](const BridgeAnswer&) { ++calls; });
        }
        QVERIFY(fetch(https(QStringLiteral("/release/") + key))->ok);
        QVERIFY(fetch(https(QStringLiteral("/ok")))->ok);  // the held answer came first
        QTest::qWait(50);
        QCOMPARE(calls, 0);
    }

    void viewFetchText_data()
    {
        QTest::addColumn<bool>("withBridge");
        QTest::addColumn<QString>("url");  // {https} and {http}: the servers
        QTest::addColumn<QVariant>("result");  // the text, or invalid for a failure
        QTest::newRow("host: body") << true << "{https}/ok" << QVariant(QStringLiteral("hello"));
        QTest::newRow("host: BOM kept") << true << "{https}/bom" << QVariant(QStringLiteral("\uFEFFhi"));
        QTest::newRow("host: failure") << true << "{http}/ok" << QVariant();
        // A view without a host (a test's) never reaches the network.
        QTest::newRow("no host: https fails") << false << "{https}/ok" << QVariant();
        QTest::newRow("no host: http fails") << false << "{http}/ok" << QVariant();
    }
    void viewFetchText()
    {
        QFETCH(bool, withBridge);
        QFETCH(QString, url);
        QFETCH(QVariant, result);
        url.replace(QLatin1String("{https}"), https({})).replace(QLatin1String("{http}"), http({}));
        QObject ctx;
        std::optional<FetchResult> got;
        fetchText(withBridge ? bridge_.get() : nullptr, &ctx, url, [&got](const FetchResult& r) { got = r; });
        QVERIFY(!got);
        QVERIFY(QTest::qWaitFor([&got] { return got.has_value(); }, 10000));
        if (result.isValid()) {
            QVERIFY(got->has_value());
            QCOMPARE(**got, result.toString());
        } else {
            QVERIFY(!got->has_value());
        }
    }

    // The network helper is started on the first fetch: requests made before
    // it runs wait for it and are all answered, as is a later one.
    void helperStartsOnFirstFetch()
    {
        std::mutex m;
        QList<BridgeAnswer> answers;
        HelperFetcher fetcher(testCa_, FetchRules{}, fetchHelperPaths());
        const auto fetchOk = [&] {
            fetcher.fetch(https(QStringLiteral("/ok")), [&m, &answers](BridgeAnswer a) {
                std::lock_guard lock(m);
                answers << a;
            });
        };
        const auto answered = [&](qsizetype n) {
            return QTest::qWaitFor([&] { std::lock_guard lock(m); return answers.size() == n; }, 10000);
        };
        for (int i = 0; i < 3; ++i)
            fetchOk();
        QVERIFY(answered(3));
        fetchOk();
        QVERIFY(answered(4));
        for (const BridgeAnswer& a : answers) {
            QVERIFY2(a.ok, qPrintable(a.text));
            QCOMPARE(a.text, QStringLiteral("hello"));
        }
    }

    // A URL that the https rule refuses is answered at once, without a
    // helper: here there is none to start, and the answer is still the rule's.
    void refusedWithoutHelper_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("plain http") << "http://127.0.0.1/";
        QTest::newRow("upper-case scheme") << "HTTPS://127.0.0.1/";
        QTest::newRow("U+FEFF before") << QStringLiteral("\uFEFFhttps://127.0.0.1/");
    }
    void refusedWithoutHelper()
    {
        QFETCH(QString, url);
        const QTemporaryDir dir;
        HelperFetcher fetcher(testCa_, FetchRules{}, {dir.path() + QStringLiteral("/wumble-fetch")});
        std::optional<BridgeAnswer> got;
        fetcher.fetch(url, [&got](BridgeAnswer a) { got = a; });
        QVERIFY(got);
        QVERIFY(!got->ok);
        QCOMPARE(got->text, QStringLiteral("https only"));
    }

    // Whatever the helper at the helper's place does wrong, the request it
    // holds fails in bounded time with a text that says what went wrong, no
    // process of it stays behind, and once the real helper is put in its
    // place the next fetch works, without anything restarted.
    void helperMisbehaves_data()
    {
        QTest::addColumn<QString>("mode");  // of fake_helper.py; "missing", "not executable": no program
        QTest::addColumn<QString>("text");
        const QString notStarted = QStringLiteral("the network helper could not be started");
        const QString stopped = QStringLiteral("the network helper stopped");
        const QString silent = QStringLiteral("the network helper stopped answering");
        const QString garbled = QStringLiteral("the network helper's answer made no sense");
        const QString foreign = QStringLiteral("the network helper is not this build's own");
        QTest::newRow("missing") << "missing" << notStarted;
        QTest::newRow("not executable") << "not executable" << notStarted;
        QTest::newRow("exits at once") << "exit" << stopped;
        QTest::newRow("exits mid-answer") << "half-exit" << stopped;
        QTest::newRow("killed") << "kill" << stopped;
        QTest::newRow("stopped before acknowledging") << "stop" << silent;
        QTest::newRow("stopped with a request under way") << "stop-later" << silent;
        QTest::newRow("garbage for an answer") << "garbage" << garbled;
        QTest::newRow("truncated frame, then quiet") << "truncated" << silent;
        QTest::newRow("oversized length") << "oversized" << garbled;
        QTest::newRow("unknown id") << "unknown-id" << garbled;
        QTest::newRow("wrong version") << "foreign" << foreign;
        QTest::newRow("garbage for a greeting") << "noise" << foreign;
    }
    void helperMisbehaves()
    {
        QFETCH(QString, mode);
        QFETCH(QString, text);
        const QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/wumble-fetch");
        if (mode == "not executable")
            QVERIFY(QFile::copy(fetchHelperPaths().first(), path)
                    && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        else if (mode != "missing")
            QVERIFY(writeFakeHelper(path, mode));
        const QList<pid_t> before = childProcesses();
        // Long enough for a helper to start on a loaded machine (the real
        // helper after the misbehaving one must greet within it too).
        constexpr int QUIET_MS = 3000;
        HelperFetcher fetcher(testCa_, FetchRules{}, {path}, HelperFetcher::DEFAULT_LINGER_MS, QUIET_MS);

        QElapsedTimer clock;
        clock.start();
        const BridgeAnswer failed = fetchThrough(fetcher, https(QStringLiteral("/ok")));
        QVERIFY(!failed.ok);
        QCOMPARE(failed.text, text);
        QVERIFY2(clock.elapsed() < 2 * QUIET_MS + 4000, qPrintable(QString::number(clock.elapsed())));
        // Killed and reaped (a helper of another fetcher may end meanwhile).
        const auto leftBehind = [&before] {
            QList<pid_t> now = childProcesses();
            now.removeIf([&before](pid_t p) { return before.contains(p); });
            return now;
        };
        QTRY_VERIFY(leftBehind().isEmpty());

        QFile::remove(path);
        QVERIFY(QFile::copy(fetchHelperPaths().first(), path));
        const BridgeAnswer good = fetchThrough(fetcher, https(QStringLiteral("/ok")));
        QVERIFY2(good.ok, qPrintable(good.text));
        QCOMPARE(good.text, QStringLiteral("hello"));
    }

    // The helper gets the proxy settings and the loader's library path from
    // the program's environment and nothing else, and starts with no signal
    // blocked.
    void helperEnvironment()
    {
        const QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/wumble-fetch");
        QVERIFY(writeFakeHelper(path, QStringLiteral("report")));
        EnvScope env;
        env.set("SSLKEYLOGFILE", dir.path().toUtf8() + "/keys");
        env.set("HTTPS_PROXY", "http://127.0.0.1:1");
        env.set("no_proxy", "example.invalid");
        env.set("LD_LIBRARY_PATH", "/nowhere");
        env.set("LANG", "C.UTF-8");
        HelperFetcher fetcher(testCa_, FetchRules{}, {path});
        const BridgeAnswer a = fetchThrough(fetcher, https(QStringLiteral("/ok")));
        QVERIFY2(a.ok, qPrintable(a.text));
        QCOMPARE(a.text, QStringLiteral("SigBlk 0000000000000000\nHTTPS_PROXY LD_LIBRARY_PATH no_proxy"));
    }

    // An answer that does not fit in the program's memory fails its request
    // and nothing else: the program goes on, and so does the helper. Run in
    // a child under an address-space limit, with a helper that answers with
    // a body of 60 MiB.
    void answerWithoutMemory()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("an address-space limit and AddressSanitizer's shadow memory do not go together");
#endif
        const QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/wumble-fetch");
        QVERIFY(writeFakeHelper(path, QStringLiteral("huge")));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WUMBLE_HELPER_UNDER_LIMIT"), path);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()),
                 QStringLiteral("failed the response does not fit in memory\nok hello\n"));
    }

    // The helper ends once it has had nothing to do for the linger time, so
    // what it holds goes with it; the next fetch starts a new one.
    void idleHelperEndsAndComesBack()
    {
        const NewHelpers mine;
        HelperFetcher fetcher(testCa_, FetchRules{}, fetchHelperPaths(), 200);
        for (int round = 0; round < 2; ++round) {
            QVERIFY(fetchThrough(fetcher, https(QStringLiteral("/ok"))).ok);
            QCOMPARE(mine.now().size(), 1);
            QVERIFY2(QTest::qWaitFor([&mine] { return mine.now().isEmpty(); }, 5000), "the helper stayed");
        }
    }

    // A helper that dies under a transfer answers it with a failure; the next
    // request gets a new helper.
    void helperThatDiesFailsItsRequests()
    {
        const NewHelpers mine;
        HelperFetcher fetcher(testCa_, FetchRules{}, fetchHelperPaths());
        std::promise<BridgeAnswer> held;
        fetcher.fetch(https(QStringLiteral("/hold/dies")), [&held](BridgeAnswer a) { held.set_value(a); });
        QVERIFY(QTest::qWaitFor([&mine] { return mine.now().size() == 1; }, 10000));
        QTest::qWait(200);  // the request is with the server
        QCOMPARE(::kill(mine.now().first(), SIGKILL), 0);
        std::future<BridgeAnswer> answer = held.get_future();
        QCOMPARE(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        const BridgeAnswer a = answer.get();
        QVERIFY(!a.ok);
        QCOMPARE(a.text, QStringLiteral("the network helper stopped"));
        QVERIFY(fetchThrough(fetcher, https(QStringLiteral("/release/dies"))).ok);
        QVERIFY(fetchThrough(fetcher, https(QStringLiteral("/ok"))).ok);
    }

    // Held (until the window's first picture), no helper is started and
    // requests wait; released, they are answered.
    void heldHelperWaitsForRelease()
    {
        std::atomic<int> answered{0};
        const NewHelpers mine;
        HelperFetcher fetcher(testCa_, FetchRules{}, fetchHelperPaths());
        fetcher.hold();
        fetcher.fetch(https(QStringLiteral("/ok")), [&answered](BridgeAnswer a) {
            if (a.ok)
                ++answered;
        });
        QTest::qWait(300);
        QCOMPARE(answered.load(), 0);
        QVERIFY(mine.now().isEmpty());
        fetcher.release();
        QVERIFY(QTest::qWaitFor([&answered] { return answered.load() == 1; }, 10000));
    }

    void urlForm_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("wire");  // empty: refused
        QTest::newRow("plain") << "https://example.com/a/b?c=d" << "https://example.com/a/b?c=d";
        QTest::newRow("no path") << "https://example.com" << "https://example.com/";
        QTest::newRow("spaces and accents encoded") << "https://example.com/a b/é?q=x y"
                                                    << "https://example.com/a%20b/%C3%A9?q=x%20y";
        QTest::newRow("existing escapes kept") << "https://example.com/%40x%zz" << "https://example.com/%40x%zz";
        QTest::newRow("fragment dropped") << "https://example.com/p#frag" << "https://example.com/p";
        QTest::newRow("tabs and newlines removed") << "https://exa\tmple.com/p\n" << "https://example.com/p";
        QTest::newRow("trailing blanks trimmed") << "https://example.com/p  " << "https://example.com/p";
        QTest::newRow("backslash in path") << "https://example.com\\a\\b" << "https://example.com/a/b";
        QTest::newRow("upper-case scheme") << "HTTP://example.com/" << "http://example.com/";
        QTest::newRow("no host") << "https://" << "";
        QTest::newRow("port out of range") << "https://example.com:70000/" << "";
        QTest::newRow("other scheme") << "ftp://example.com/" << "";
        QTest::newRow("no scheme") << "example.com/" << "";
    }
    void urlForm()
    {
        QFETCH(QString, url);
        QFETCH(QString, wire);
        const std::optional<std::string> got = normaliseUrl(url);
        if (wire.isEmpty())
            QVERIFY(!got);
        else
            QCOMPARE(got ? QString::fromStdString(*got) : QStringLiteral("(refused)"), wire);
    }
};

QTEST_MAIN(TstFetch)
#include "tst_fetch.moc"
