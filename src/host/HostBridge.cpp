/*
 * Routes a command by name to the text fetcher and brings the answer back to the caller's thread.
 * Refusals made here and answers from the fetcher both go through deliver, so the callback runs
 * from the event loop and not inside invoke.
 */
#include "host/HostBridge.h"

#include <QMetaObject>
#include <QPointer>

namespace wumble {

namespace {

// Hands an answer to `context`'s thread as a queued event.
void deliver(QObject* context, BridgeCallback done, BridgeAnswer answer)
{
    QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(
        context,
        [guard, done = std::move(done), answer = std::move(answer)] {
            if (guard)
                done(answer);
        },
        Qt::QueuedConnection);
}

}  // namespace

CommandBridge::CommandBridge(std::shared_ptr<TextFetcher> fetcher)
    : fetcher_(std::move(fetcher))
{
}

void CommandBridge::invoke(const QString& name, const QVariantMap& args, QObject* context,
                           BridgeCallback done)
{
    if (name != QLatin1String("fetch_text")) {
        deliver(context, std::move(done), {false, QStringLiteral("unknown command: %1").arg(name)});
        return;
    }
    const auto url = args.constFind(QStringLiteral("url"));
    // The end test comes first because a missing key gives an iterator that must not be
    // dereferenced. The type must be exactly QString: a QUrl is refused, not converted.
    if (url == args.constEnd() || url->typeId() != QMetaType::QString) {
        deliver(context, std::move(done),
                {false, QStringLiteral("command fetch_text: missing or invalid argument `url`: expected a string")});
        return;
    }
    QPointer<QObject> guard(context);
    // Mutable, so that done can be moved out of the capture; the lambda therefore serves one
    // answer only.
    fetcher_->fetch(url->toString(), [guard, done = std::move(done)](BridgeAnswer answer) mutable {
        if (guard)
            deliver(guard.data(), std::move(done), std::move(answer));
    });
}

void FailingFetcher::fetch(const QString&, std::function<void(BridgeAnswer)> done)
{
    done({false, QStringLiteral("fetching is not available")});
}

}  // namespace wumble
