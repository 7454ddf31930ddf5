// SPDX-License-Identifier: MIT
#pragma once
// The calls the pet view makes on the host. A command is dispatched by name;
// its answer reaches the caller later, on the caller's (main) thread, as an
// event.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace wumble {

struct BridgeAnswer {
    bool ok = false;
    QString text;  // the body on success, a one-line error text on failure
};

using BridgeCallback = std::function<void(const BridgeAnswer&)>;
using AnswerSink = std::function<void(BridgeAnswer)>;

class HostBridge {
public:
    virtual ~HostBridge() = default;
    // Dispatches the command `name` with `args`. `done` runs later on the
    // thread of `context` (the main thread), unless `context` is gone by then.
    virtual void invoke(const QString& name, const QVariantMap& args, QObject* context,
                        BridgeCallback done) = 0;
};

// Does the work of fetch_text: takes a URL and answers on any thread.
class TextFetcher {
public:
    virtual ~TextFetcher() = default;
    virtual void fetch(const QString& url, AnswerSink done) = 0;
};

// Carries answers from worker threads to the main thread. Made and destroyed
// on the main thread. The sinks it hands out may be called from any thread,
// also after the MainThreadPost itself is gone (the answer is then dropped).
// A callback runs on the main thread only if its context object still exists
// there; the context is never touched from another thread.
class MainThreadPost {
public:
    MainThreadPost();
    ~MainThreadPost();
    MainThreadPost(const MainThreadPost&) = delete;
    MainThreadPost& operator=(const MainThreadPost&) = delete;

    AnswerSink sinkFor(QObject* context, BridgeCallback done) const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

// The host's dispatcher: each command it is built with goes to its handler
// (fetch_text to the fetcher, the only one there is); every other name is
// answered as unknown.
class CommandBridge final : public HostBridge {
public:
    // Throws std::invalid_argument for a command it has no handler for.
    CommandBridge(const QStringList& commands, std::shared_ptr<TextFetcher> fetcher);
    // Every command it has a handler for.
    explicit CommandBridge(std::shared_ptr<TextFetcher> fetcher);
    void invoke(const QString& name, const QVariantMap& args, QObject* context,
                BridgeCallback done) override;

private:
    MainThreadPost post_;
    bool fetchText_ = false;
    std::shared_ptr<TextFetcher> fetcher_;  // after post_: a fetcher's worker stops first
};

// Answers every fetch with a failure; a stand-in for tests that need no network.
class FailingFetcher final : public TextFetcher {
public:
    void fetch(const QString& url, AnswerSink done) override;
};

}  // namespace wumble
