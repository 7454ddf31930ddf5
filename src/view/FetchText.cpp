#include "view/FetchText.h"

#include "host/HostBridge.h"

#include <QMetaObject>
#include <QPointer>
#include <QVariantMap>

namespace wumble {

void fetchText(HostBridge* bridge, QObject* context, const QString& url, FetchCallback done)
{
    if (bridge) {
        bridge->invoke(QStringLiteral("fetch_text"), QVariantMap{{QStringLiteral("url"), url}}, context,
                       [done = std::move(done)](const BridgeAnswer& a) {
                           done(a.ok ? FetchResult(a.text) : FetchResult());
                       });
        return;
    }
    // Stand-alone mode is not wired to a network client yet: fail later.
    QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(
        context, [guard, done = std::move(done)] { if (guard) done(std::nullopt); }, Qt::QueuedConnection);
}

}  // namespace wumble
