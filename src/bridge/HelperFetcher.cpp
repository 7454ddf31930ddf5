// SPDX-License-Identifier: MIT
#include "bridge/HelperFetcher.h"

#include "bridge/FetchWire.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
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

extern char** environ;

namespace wumble {

namespace {

constexpr char HELPER_NAME[] = "wumble-fetch";
constexpr char NOT_STARTED[] = "the network helper could not be started";
constexpr char STOPPED[] = "the network helper stopped";

using Clock = std::chrono::steady_clock;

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

}  // namespace

QString fetchHelperPath()
{
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {dir + QLatin1Char('/') + QLatin1String(HELPER_NAME),
                                     dir + QStringLiteral("/../lib/games/wumble/") + QLatin1String(HELPER_NAME)}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return {};
}

HelperFetcher::HelperFetcher(QByteArray roots, FetchRules rules, QString helperPath, int lingerMs)
    : roots_(std::move(roots))
    , rules_(rules)
    , path_(std::move(helperPath))
    , lingerMs_(lingerMs)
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

void HelperFetcher::failQueue(const QByteArray& why)
{
    std::vector<AnswerSink> failed;
    {
        std::lock_guard lock(mutex_);
        for (Pending& p : queue_)
            failed.push_back(std::move(p.done));
        queue_.clear();
        if (!std::exchange(told_, true))
            std::fprintf(stderr, "wumble: %s: %s\n", NOT_STARTED, why.constData());
    }
    answerAll(failed, NOT_STARTED);
}

void HelperFetcher::serveOneHelper()
{
    if (path_.isEmpty()) {
        failQueue(QByteArray(HELPER_NAME) + " not found");
        return;
    }

    int toHelper[2] = {-1, -1};
    int fromHelper[2] = {-1, -1};
    pid_t pid = -1;
    int error = 0;
    if (::pipe2(toHelper, O_CLOEXEC) != 0 || ::pipe2(fromHelper, O_CLOEXEC) != 0) {
        error = errno;
    } else {
        const QByteArray program = QFile::encodeName(path_);
        char https[] = "--https-only";
        char bom[] = "--drop-bom";
        std::vector<char*> argv{const_cast<char*>(program.constData())};
        if (rules_.httpsOnly)
            argv.push_back(https);
        if (rules_.dropBom)
            argv.push_back(bom);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toHelper[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromHelper[1], STDOUT_FILENO);
        // Nothing else of this process (the display connection, files) is
        // handed on, whether or not it was opened close-on-exec.
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        error = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
    }
    closeFd(toHelper[0]);
    closeFd(fromHelper[1]);
    if (error != 0) {
        closeFd(toHelper[1]);
        closeFd(fromHelper[0]);
        failQueue(QFile::encodeName(path_) + ": " + std::strerror(error));
        return;
    }
    ::fcntl(toHelper[1], F_SETFL, O_NONBLOCK);
    ::fcntl(fromHelper[0], F_SETFL, O_NONBLOCK);

    QByteArray out = wire::frame(roots_);
    QByteArray in;
    std::unordered_map<quint32, AnswerSink> inFlight;
    quint32 nextId = 1;
    Clock::time_point lastActive = Clock::now();
    bool stopped = false;  // the fetcher is going away
    bool broken = false;   // the helper ended, or its output made no sense
    for (;;) {
        std::vector<Pending> fresh;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                stopped = true;
                break;
            }
            fresh.swap(queue_);
            // Decided under the lock, so that a request cannot slip in
            // between: it will find the runner about to look again.
            if (fresh.empty() && inFlight.empty() && out.isEmpty()
                && Clock::now() - lastActive >= std::chrono::milliseconds(lingerMs_))
                break;
        }
        for (Pending& p : fresh) {
            const quint32 id = nextId++;
            out += wire::request(id, p.url);
            inFlight.emplace(id, std::move(p.done));
        }
        if (!fresh.empty())
            lastActive = Clock::now();

        pollfd fds[3] = {{wake_[0], POLLIN, 0}, {fromHelper[0], POLLIN, 0}, {toHelper[1], POLLOUT, 0}};
        const nfds_t count = out.isEmpty() ? 2 : 3;
        int timeout = -1;
        if (inFlight.empty() && out.isEmpty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                lastActive + std::chrono::milliseconds(lingerMs_) - Clock::now());
            timeout = int(std::max<qint64>(0, left.count()) + 1);
        }
        if (::poll(fds, count, timeout) < 0) {
            if (errno == EINTR)
                continue;
            broken = true;
            break;
        }
        if (fds[0].revents & POLLIN) {
            char drain[64];
            while (::read(wake_[0], drain, sizeof drain) > 0) {
            }
        }
        if (count == 3 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = ::write(toHelper[1], out.constData(), size_t(out.size()));
            if (n > 0)
                out.remove(0, n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                if (errno == EPIPE) {
                    // Take the held-back signal, so none stays pending.
                    const timespec now{0, 0};
                    const sigset_t sigpipe = pipeSignal();
                    sigtimedwait(&sigpipe, nullptr, &now);
                }
                broken = true;
                break;
            }
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            bool ended = false;
            for (;;) {
                char chunk[64 * 1024];
                const ssize_t n = ::read(fromHelper[0], chunk, sizeof chunk);
                if (n > 0) {
                    in.append(chunk, n);
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                ended = n == 0 || errno != EAGAIN;
                break;
            }
            QByteArray payload;
            wire::Take took;
            while ((took = wire::takeFrame(in, payload)) == wire::Take::Frame) {
                const auto answer = wire::readAnswer(payload);
                const auto it = answer ? inFlight.find(answer->first) : inFlight.end();
                if (it == inFlight.end()) {
                    took = wire::Take::Broken;
                    break;
                }
                AnswerSink done = std::move(it->second);
                inFlight.erase(it);
                lastActive = Clock::now();
                done(std::move(answer->second));
            }
            if (took == wire::Take::Broken || ended) {
                broken = true;
                break;
            }
        }
    }

    // The helper ends when its input does; one that cannot be trusted to
    // (broken, or still busy while the fetcher goes away) is stopped.
    closeFd(toHelper[1]);
    closeFd(fromHelper[0]);
    if (broken || stopped)
        ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (stopped)
        return;  // answers still to come are dropped
    std::vector<AnswerSink> unanswered;
    for (auto& [id, done] : inFlight)
        unanswered.push_back(std::move(done));
    answerAll(unanswered, STOPPED);
}

}  // namespace wumble
