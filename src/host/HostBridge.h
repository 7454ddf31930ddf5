#pragma once
// The calls the pet view makes on the host. A command is dispatched by name;
// its answer reaches the caller later, on the caller's (main) thread, as an
// event.

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace wumble {

struct BridgeAnswer {
    bool ok = false;
    QString text;  // the body on success, a one-line error text on failure
};

using BridgeCallback = std::function<void(const BridgeAnswer&)>;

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
    virtual void fetch(const QString& url, std::function<void(BridgeAnswer)> done) = 0;
};

// The host's dispatcher: fetch_text goes to the fetcher; every other name is
// answered as unknown.
class CommandBridge final : public HostBridge {
public:
    explicit CommandBridge(std::shared_ptr<TextFetcher> fetcher);
    void invoke(const QString& name, const QVariantMap& args, QObject* context,
                BridgeCallback done) override;

private:
    std::shared_ptr<TextFetcher> fetcher_;
};

// Answers every fetch with a failure; stands in until the network fetch exists.
class FailingFetcher final : public TextFetcher {
public:
    void fetch(const QString& url, std::function<void(BridgeAnswer)> done) override;
};

}  // namespace wumble
