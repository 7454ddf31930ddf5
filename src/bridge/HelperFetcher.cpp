// SPDX-License-Identifier: MIT
#include "bridge/HelperFetcher.h"

#include "bridge/FetchWire.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace wumble {

namespace {

constexpr char HELPER_NAME[] = "wumble-fetch";
// Why a helper's requests failed.
constexpr char NOT_STARTED[] = "the network helper could not be started";
constexpr char STOPPED[] = "the network helper stopped";
constexpr char SILENT[] = "the network helper stopped answering";
constexpr char GARBLED[] = "the network helper's answer made no sense";
constexpr char FOREIGN[] = "the network helper is not this build's own";

// What the helper's environment may hold: the proxy settings a fetch reads,
// and where the dynamic loader finds the libraries the program was started
// with. Nothing else (a key log file for TLS secrets, say) reaches it.
constexpr const char* HELPER_ENVIRONMENT[] = {"HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy",
                                              "ALL_PROXY",   "all_proxy",   "NO_PROXY",   "no_proxy",
                                              "LD_LIBRARY_PATH"};

// Room in the pipe from the helper, so that a large answer comes in a few
// large reads instead of many small ones.
constexpr int ANSWER_PIPE_BYTES = 1 << 20;

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// SIGPIPE alone.
sigset_t pipeSignal()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

void answerAll(std::vector<AnswerSink>& sinks, const char* error)
{
    for (AnswerSink& done : sinks)
        done(BridgeAnswer{false, QString::fromLatin1(error)});
    sinks.clear();
}

// The first of `paths` that is an executable file, as a real path; empty
// when none is.
QString firstProgram(const QStringList& paths)
{
    for (const QString& candidate : paths) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return {};
}

// "NAME=value" for each variable of HELPER_ENVIRONMENT that is set.
QList<QByteArray> helperEnvironment()
{
    QList<QByteArray> env;
    for (const char* name : HELPER_ENVIRONMENT) {
        if (qEnvironmentVariableIsSet(name))
            env << QByteArray(name) + '=' + qgetenv(name);
    }
    return env;
}

int msLeft(Clock::time_point until)
{
    const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now()).count();
    return int(std::clamp<qint64>(left + 1, 0, 24 * 3600 * 1000));
}

}  // namespace

QStringList fetchHelperPaths()
{
    const QString dir = QCoreApplication::applicationDirPath();
    return {dir + QLatin1Char('/') + QLatin1String(HELPER_NAME),
            dir + QStringLiteral("/../lib/games/wumble/") + QLatin1String(HELPER_NAME)};
}

HelperFetcher::HelperFetcher(QByteArray roots, FetchRules rules, QStringList helperPaths, int lingerMs, int quietMs)
    : roots_(std::move(roots))
    , rules_(rules)
    , paths_(std::move(helperPaths))
    , lingerMs_(lingerMs)
    , quietMs_(quietMs)
{
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("no pipe for the network helper");
}

HelperFetcher::~HelperFetcher()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake();
    if (runner_.joinable())
        runner_.join();
    closeFd(wake_[0]);
    closeFd(wake_[1]);
}

void HelperFetcher::fetch(const QString& url, AnswerSink done)
{
    // Refused here, so that such a URL costs no helper.
    if (refusedByScheme(rules_, url)) {
        done({false, QString::fromLatin1(HTTPS_ONLY)});
        return;
    }
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({url, std::move(done)});
        if (held_)
            return;
        if (!running_) {
            startRunner();
            return;
        }
    }
    wake();
}

void HelperFetcher::hold()
{
    std::lock_guard lock(mutex_);
    held_ = true;
}

void HelperFetcher::release()
{
    std::lock_guard lock(mutex_);
    held_ = false;
    if (!queue_.empty() && !running_)
        startRunner();
}

void HelperFetcher::startRunner()
{
    // A runner that has finished has let go of the mutex for good; joining it
    // does not wait.
    if (runner_.joinable())
        runner_.join();
    running_ = true;
    runner_ = std::thread([this] { run(); });
}

void HelperFetcher::wake()
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);  // a full pipe wakes it as well
}

void HelperFetcher::run()
{
    // Writing to a helper that has ended must fail with EPIPE rather than
    // end the program: SIGPIPE is held back on this thread, which is the
    // only one that writes to the helper.
    const sigset_t sigpipe = pipeSignal();
    pthread_sigmask(SIG_BLOCK, &sigpipe, nullptr);
    for (;;) {
        serveOneHelper();
#ifdef __GLIBC__
        // What this thread allocated for the answers (bodies of up to
        // megabytes) goes back to the system; the next fetch is far off.
        malloc_trim(0);
#endif
        std::lock_guard lock(mutex_);
        if (stopping_ || queue_.empty()) {
            running_ = false;
            return;
        }
    }
}

void HelperFetcher::failQueue(const char* why)
{
    std::vector<AnswerSink> failed;
    {
        std::lock_guard lock(mutex_);
        for (Pending& p : queue_)
            failed.push_back(std::move(p.done));
        queue_.clear();
    }
    answerAll(failed, why);
}

void HelperFetcher::serveOneHelper()
{
    const QString path = firstProgram(paths_);
    if (path.isEmpty()) {
        failQueue(NOT_STARTED);
        return;
    }

    int toHelper[2] = {-1, -1};
    int fromHelper[2] = {-1, -1};
    pid_t pid = -1;
    int error = 0;
    if (::pipe2(toHelper, O_CLOEXEC) != 0 || ::pipe2(fromHelper, O_CLOEXEC) != 0) {
        error = errno;
    } else {
        const QByteArray program = QFile::encodeName(path);
        char https[] = "--https-only";
        std::vector<char*> argv{const_cast<char*>(program.constData())};
        if (rules_.httpsOnly)
            argv.push_back(https);
        argv.push_back(nullptr);
        QList<QByteArray> env = helperEnvironment();
        std::vector<char*> envp;
        for (QByteArray& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toHelper[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromHelper[1], STDOUT_FILENO);
        // Nothing else of this process (the display connection, files) is
        // handed on, whether or not it was opened close-on-exec.
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        // The helper starts with no signal blocked (this thread holds SIGPIPE
        // back) and SIGPIPE at its default.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t none;
        sigemptyset(&none);
        const sigset_t sigpipe = pipeSignal();
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &sigpipe);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        error = posix_spawn(&pid, program.constData(), &actions, &attr, argv.data(), envp.data());
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
    }
    closeFd(toHelper[0]);
    closeFd(fromHelper[1]);
    if (error != 0) {
        closeFd(toHelper[1]);
        closeFd(fromHelper[0]);
        failQueue(NOT_STARTED);
        return;
    }
    ::fcntl(toHelper[1], F_SETFL, O_NONBLOCK);
    ::fcntl(fromHelper[0], F_SETFL, O_NONBLOCK);
    ::fcntl(fromHelper[0], F_SETPIPE_SZ, ANSWER_PIPE_BYTES);  // a smaller pipe serves as well

    QByteArray out;  // nothing until the helper has greeted
    wire::Reader reader;
    std::vector<wire::Message> messages;
    std::unordered_map<quint32, AnswerSink> inFlight;
    quint32 nextId = 1;
    bool greeted = false;
    int owed = 0;  // acknowledgements the helper owes
    Clock::time_point lastActive = Clock::now();  // the last request or answer, for the linger time
    Clock::time_point heard = lastActive;  // the last byte from the helper, or since when it owes one
    const char* failure = nullptr;  // why the helper is let go; null: it ended when asked to
    bool stopped = false;           // the fetcher is going away
    for (;;) {
        std::vector<Pending> fresh;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                stopped = true;
                break;
            }
            if (greeted)
                fresh.swap(queue_);
            // Decided under the lock, so that a request cannot slip in
            // between: it will find the runner about to look again.
            if (greeted && fresh.empty() && inFlight.empty() && out.isEmpty() && owed == 0
                && Clock::now() - lastActive >= milliseconds(lingerMs_))
                break;
        }
        const auto owe = [&] {
            if (owed++ == 0)
                heard = Clock::now();
        };
        for (Pending& p : fresh) {
            const quint32 id = nextId++;
            out += wire::request(id, p.url);
            inFlight.emplace(id, std::move(p.done));
            owe();
        }
        if (!fresh.empty())
            lastActive = Clock::now();
        // While requests wait on servers, the helper shows now and then that
        // it still reads: a stopped helper is noticed in bounded time.
        if (!inFlight.empty() && owed == 0 && Clock::now() - heard >= milliseconds(quietMs_)) {
            out += wire::request(0, {});
            owe();
        }

        const bool waitingOnHelper = !greeted || owed > 0 || reader.midFrame();
        int timeout = -1;
        if (waitingOnHelper)
            timeout = msLeft(heard + milliseconds(quietMs_));
        else if (!inFlight.empty())
            timeout = msLeft(heard + milliseconds(quietMs_));  // time for the next sign of life
        else if (out.isEmpty())
            timeout = msLeft(lastActive + milliseconds(lingerMs_));

        pollfd fds[3] = {{wake_[0], POLLIN, 0}, {fromHelper[0], POLLIN, 0}, {toHelper[1], POLLOUT, 0}};
        const nfds_t count = out.isEmpty() ? 2 : 3;
        const int ready = ::poll(fds, count, timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            failure = STOPPED;
            break;
        }
        if (ready == 0 && waitingOnHelper && Clock::now() - heard >= milliseconds(quietMs_)) {
            failure = SILENT;
            break;
        }
        if (fds[0].revents & POLLIN) {
            char drain[64];
            while (::read(wake_[0], drain, sizeof drain) > 0) {
            }
        }
        if (count == 3 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = ::write(toHelper[1], out.constData(), size_t(out.size()));
            if (n > 0) {
                out.remove(0, n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                if (errno == EPIPE) {
                    // Take the held-back signal, so none stays pending.
                    const timespec now{0, 0};
                    const sigset_t sigpipe = pipeSignal();
                    sigtimedwait(&sigpipe, nullptr, &now);
                }
                failure = STOPPED;
                break;
            }
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            bool ended = false;
            bool intact = true;
            while (intact) {
                char chunk[64 * 1024];
                const ssize_t n = ::read(fromHelper[0], chunk, sizeof chunk);
                if (n > 0) {
                    heard = Clock::now();
                    intact = reader.feed(chunk, n, messages);
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                ended = n == 0 || errno != EAGAIN;
                break;
            }
            for (wire::Message& m : messages) {
                if (!greeted) {
                    greeted = m.kind == wire::Kind::Hello && m.hello == wire::BUILD_NAME;
                    if (!greeted) {
                        failure = FOREIGN;
                        break;
                    }
                    out = wire::frame(roots_);
                    continue;
                }
                if (m.kind == wire::Kind::Ack) {
                    if (owed == 0 || (m.id != 0 && !inFlight.contains(m.id))) {
                        failure = GARBLED;
                        break;
                    }
                    --owed;
                    continue;
                }
                const auto it = m.kind == wire::Kind::Hello ? inFlight.end() : inFlight.find(m.id);
                if (it == inFlight.end()) {
                    failure = GARBLED;
                    break;
                }
                AnswerSink done = std::move(it->second);
                inFlight.erase(it);
                lastActive = Clock::now();
                if (m.noMemory) {
                    done({false, QString::fromLatin1(NO_MEMORY)});
                    continue;
                }
                if (rules_.dropBom && m.kind == wire::Kind::Ok && m.text.startsWith(QChar(0xFEFF)))
                    m.text.remove(0, 1);
                done({m.kind == wire::Kind::Ok, std::move(m.text)});
            }
            messages.clear();
            if (failure)
                break;
            if (!intact) {
                failure = greeted ? GARBLED : FOREIGN;
                break;
            }
            if (ended) {
                failure = STOPPED;
                break;
            }
        }
    }

    // The helper ends when its input does; one that cannot be trusted to
    // (it failed, or is still busy while the fetcher goes away) is stopped.
    closeFd(toHelper[1]);
    closeFd(fromHelper[0]);
    if (failure || stopped)
        ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (stopped)
        return;  // answers still to come are dropped
    std::vector<AnswerSink> unanswered;
    for (auto& [id, done] : inFlight)
        unanswered.push_back(std::move(done));
    answerAll(unanswered, failure ? failure : STOPPED);
    // Requests that came before a greeting are this helper's too: without
    // them failed here, a helper that can never greet would be started
    // again and again.
    if (!greeted)
        failQueue(failure ? failure : STOPPED);
}

}  // namespace wumble
