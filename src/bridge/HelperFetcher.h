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
// handed to the sinks on that thread.

#include "bridge/FetchRules.h"
#include "bridge/HostBridge.h"

#include <QByteArray>
#include <QString>

#include <mutex>
#include <thread>
#include <vector>

namespace wumble {

// Where the helper lies for the running program: next to it (a build
// folder), else in lib/games/wumble/ beside the program's own folder
// (installed). Empty when neither holds it.
QString fetchHelperPath();

class HelperFetcher final : public TextFetcher {
public:
    // How long a helper with nothing to do is kept for the next request.
    static constexpr int DEFAULT_LINGER_MS = 10000;

    // `roots`: PEM root certificates, the only ones trusted. `helperPath`:
    // the helper program (empty: none to start).
    HelperFetcher(QByteArray roots, FetchRules rules, QString helperPath, int lingerMs = DEFAULT_LINGER_MS);
    // Stops a helper still running; answers still to come are dropped.
    ~HelperFetcher() override;
    HelperFetcher(const HelperFetcher&) = delete;
    HelperFetcher& operator=(const HelperFetcher&) = delete;

    // Starts the helper if none runs. A helper that cannot be started, or
    // that ends before answering, answers each of its requests with a
    // failure; the next request starts a new one.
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
    // Answers every waiting request with a failure, saying once why.
    void failQueue(const QByteArray& why);
    void wake();

    const QByteArray roots_;
    const FetchRules rules_;
    const QString path_;
    const int lingerMs_;
    std::mutex mutex_;
    std::vector<Pending> queue_;  // not yet handed to a helper
    bool held_ = false;
    bool running_ = false;   // the runner thread is at work
    bool stopping_ = false;  // the fetcher is going away
    bool told_ = false;      // a helper that cannot be started was reported
    int wake_[2] = {-1, -1};  // a pipe that wakes the runner
    std::thread runner_;
};

}  // namespace wumble
