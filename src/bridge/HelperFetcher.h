// SPDX-License-Identifier: MIT
#pragma once
// fetch_text through the network helper. libcurl, OpenSSL and the libraries
// they bring (a few dozen) run in a program of their own, wumble-fetch
// (FetchHelper.cpp), started when there is something to fetch and let go
// once nothing has been asked for a while: the window neither loads them nor
// keeps the memory they use between fetches, which are rare (start-up and a
// calendar refresh every half hour).
//
// One thread of this process talks to the helper while it runs; answers are
// handed to the sinks on that thread. The helper gets only the environment a
// fetch needs, must greet with this build's name before it is sent
// anything, and is stopped and replaced when it breaks the protocol or stops
// reading: a helper can fail its own requests, never later ones.

#include "bridge/FetchRules.h"
#include "bridge/HostBridge.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <mutex>
#include <thread>
#include <vector>

namespace wumble {

// Where the helper may lie for the running program, in the order tried: next
// to it (a build folder), then in lib/games/wumble/ beside the program's own
// folder (installed). Found from the program's own path only: neither PATH,
// the working directory nor HOME has a say.
QStringList fetchHelperPaths();

class HelperFetcher final : public TextFetcher {
public:
    // How long a helper with nothing to do is kept for the next request.
    static constexpr int DEFAULT_LINGER_MS = 10000;
    // How long a helper may keep the program waiting for its greeting, an
    // acknowledgement or the rest of a frame before it is taken for stuck.
    static constexpr int DEFAULT_QUIET_MS = 10000;

    // `roots`: PEM root certificates, the only ones trusted. `helperPaths`:
    // where the helper may lie, looked at again at each start, so that a
    // helper put back after a failed start is found.
    HelperFetcher(QByteArray roots, FetchRules rules, QStringList helperPaths, int lingerMs = DEFAULT_LINGER_MS,
                  int quietMs = DEFAULT_QUIET_MS);
    // Stops a helper still running; answers still to come are dropped.
    ~HelperFetcher() override;
    HelperFetcher(const HelperFetcher&) = delete;
    HelperFetcher& operator=(const HelperFetcher&) = delete;

    // Starts the helper if none runs. A URL the rules refuse is answered at
    // once, on the calling thread, without a helper. A helper that cannot be
    // started, is not this build's, ends, garbles its answers or goes quiet
    // answers each of its requests with a failure; the next request starts a
    // new one.
    void fetch(const QString& url, AnswerSink done) override;

    // While held, no helper is started: requests wait. The program holds it
    // until its first picture is on the screen, so that a starting helper
    // does not compete with the window starting up.
    void hold();
    void release();

private:
    struct Pending {
        QString url;
        AnswerSink done;
    };

    void startRunner();  // with mutex_ held
    void run();
    void serveOneHelper();
    // Answers every waiting request with the failure `why`.
    void failQueue(const char* why);
    void wake();

    const QByteArray roots_;
    const FetchRules rules_;
    const QStringList paths_;
    const int lingerMs_;
    const int quietMs_;
    std::mutex mutex_;
    std::vector<Pending> queue_;  // not yet handed to a helper
    bool held_ = false;
    bool running_ = false;   // the runner thread is at work
    bool stopping_ = false;  // the fetcher is going away
    int wake_[2] = {-1, -1};  // a pipe that wakes the runner
    std::thread runner_;
};

}  // namespace wumble
