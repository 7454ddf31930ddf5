// SPDX-License-Identifier: MIT
#include "bridge/HostBridge.h"

#include <QMetaObject>
#include <QPointer>

#include <mutex>
#include <stdexcept>
#include <utility>

namespace wumble {

// `receiver` is a plain object living on the main thread. Posting to it and
// deleting it are serialised by the mutex, so a worker never posts to an
// object that is being destroyed; deleting it drops the answers still queued.
struct MainThreadPost::Shared {
    std::mutex mutex;
    QObject* receiver = nullptr;
};

MainThreadPost::MainThreadPost()
    : shared_(std::make_shared<Shared>())
{
    shared_->receiver = new QObject;
}

MainThreadPost::~MainThreadPost()
{
    QObject* receiver = nullptr;
    {
        std::lock_guard lock(shared_->mutex);
        receiver = std::exchange(shared_->receiver, nullptr);
    }
    delete receiver;
}

AnswerSink MainThreadPost::sinkFor(QObject* context, BridgeCallback done) const
{
    // The guard is made here, on the main thread; other threads only carry it.
    return [shared = shared_, guard = QPointer<QObject>(context),
            done = std::move(done)](BridgeAnswer answer) mutable {
        std::lock_guard lock(shared->mutex);
        if (!shared->receiver)
            return;
        QMetaObject::invokeMethod(
            shared->receiver,
            [guard = std::move(guard), done = std::move(done), answer = std::move(answer)] {
                if (guard)
                    done(answer);
            },
            Qt::QueuedConnection);
    };
}

namespace {
const QString FETCH_TEXT = QStringLiteral("fetch_text");
}  // namespace

CommandBridge::CommandBridge(const QStringList& commands, std::shared_ptr<TextFetcher> fetcher)
    : fetcher_(std::move(fetcher))
{
    for (const QString& name : commands) {
        if (name != FETCH_TEXT)
            throw std::invalid_argument("no handler for the command " + name.toStdString());
        fetchText_ = true;
    }
}

CommandBridge::CommandBridge(std::shared_ptr<TextFetcher> fetcher)
    : CommandBridge(QStringList{FETCH_TEXT}, std::move(fetcher))
{
}

void CommandBridge::invoke(const QString& name, const QVariantMap& args, QObject* context,
                           BridgeCallback done)
{
    AnswerSink sink = post_.sinkFor(context, std::move(done));
    if (name != FETCH_TEXT || !fetchText_) {
        sink({false, QStringLiteral("unknown command: %1").arg(name)});
        return;
    }
    const auto url = args.constFind(QStringLiteral("url"));
    if (url == args.constEnd()) {
        sink({false, QStringLiteral("invalid args for command fetch_text: missing required key `url`")});
        return;
    }
    if (url->typeId() != QMetaType::QString) {
        sink({false, QStringLiteral("invalid args for command fetch_text: key `url` must be a string")});
        return;
    }
    fetcher_->fetch(url->toString(), std::move(sink));
}

void FailingFetcher::fetch(const QString&, AnswerSink done)
{
    done({false, QStringLiteral("fetching is not available")});
}

}  // namespace wumble
