// SPDX-License-Identifier: MIT
// wumble-fetch: the program's network helper. The program starts it when it
// has something to fetch and lets it go once nothing is left, so libcurl,
// OpenSSL and what they keep in memory live only as long as a fetch does.
// It greets with its build's name, reads frames from standard input and
// writes acknowledgements and answers to standard output (see FetchWire.h);
// it ends when its input ends.
//
// Options: --https-only (the URL given must be https). Bodies go to the
// program undecoded; the program decodes them.

#include "bridge/CurlFetcher.h"
#include "bridge/FetchWire.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Writes all of `bytes` to `fd`; false when the reader is gone.
bool writeAll(int fd, QByteArrayView bytes)
{
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// The next frame from `fd`, read into `buffer` as needed; nothing at the end
// of the input. A broken frame ends the helper.
std::optional<QByteArray> nextFrame(int fd, QByteArray& buffer)
{
    for (;;) {
        QByteArray payload;
        switch (wumble::wire::takeFrame(buffer, payload)) {
        case wumble::wire::Take::Frame:
            return payload;
        case wumble::wire::Take::Broken:
            std::fputs("wumble-fetch: broken input\n", stderr);
            _exit(1);
        case wumble::wire::Take::More:
            break;
        }
        char chunk[64 * 1024];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        buffer.append(chunk, n);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    wumble::FetchRules rules{.httpsOnly = false, .dropBom = false};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--https-only") == 0) {
            rules.httpsOnly = true;
        } else {
            std::fprintf(stderr, "wumble-fetch: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    // A program that went away is noticed as a failed write, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    // Fetches are never in a hurry: the window comes first.
    setpriority(PRIO_PROCESS, 0, 10);
    // Answers go out on a copy of standard output of their own; whatever a
    // library might print goes to standard error instead of into the stream.
    const int out = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (out < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::perror("wumble-fetch");
        return 1;
    }

    using wumble::wire::Kind;
    std::mutex writing;
    // One frame: its head, then the rest straight from where it lies (a body
    // is not copied into a frame of its own).
    const auto send = [out, &writing](quint32 id, Kind kind, QByteArrayView rest) {
        const QByteArray head = wumble::wire::head(id, kind, rest.size());
        std::lock_guard lock(writing);
        if (!writeAll(out, head) || !writeAll(out, rest))
            _exit(0);  // the program is gone: nobody is waiting for answers
    };
    {
        const QByteArray hello = wumble::wire::hello();
        std::lock_guard lock(writing);
        if (!writeAll(out, hello))
            return 0;
    }
    QByteArray input;
    const std::optional<QByteArray> roots = nextFrame(STDIN_FILENO, input);
    if (!roots)
        return 0;
    try {
        wumble::initNetworking();
        wumble::CurlFetcher fetcher(*roots, rules);
        while (const std::optional<QByteArray> frame = nextFrame(STDIN_FILENO, input)) {
            const auto request = wumble::wire::readRequest(*frame);
            if (!request) {
                std::fputs("wumble-fetch: broken input\n", stderr);
                _exit(1);
            }
            const quint32 id = request->first;
            // Acknowledged before the fetch starts, so that the
            // acknowledgement always comes before the answer.
            send(id, Kind::Ack, {});
            if (id == 0)
                continue;  // a sign of life was all that was asked
            fetcher.fetchBody(request->second, [id, &send](wumble::BodyAnswer a) {
                if (a.ok)
                    send(id, Kind::Ok, a.body);
                else
                    send(id, Kind::Failed, wumble::wire::utf16Bytes(a.error));
            });
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wumble-fetch: %s\n", e.what());
        _exit(1);
    }
    // The input ended: the program has nothing more to ask and waits for no
    // answer. Transfers still under way are dropped, without tearing down
    // the libraries under the fetcher's worker.
    _exit(0);
}
