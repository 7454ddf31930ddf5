// SPDX-License-Identifier: MIT
#include "view/FetchText.h"

#include "bridge/HostBridge.h"

#include <QMetaObject>
#include <QVariantMap>

namespace wumble {

void fetchText(HostBridge* bridge, QObject* context, const QString& url, FetchCallback done)
{
    if (!bridge) {
        // A view without a host (a test's) has no way out: every fetch
        // fails, later, as a failed fetch through the host would.
        QMetaObject::invokeMethod(context, [done = std::move(done)] { done(FetchResult()); }, Qt::QueuedConnection);
        return;
    }
    BridgeCallback answer = [done = std::move(done)](const BridgeAnswer& a) {
        done(a.ok ? FetchResult(a.text) : FetchResult());
    };
    bridge->invoke(QStringLiteral("fetch_text"), QVariantMap{{QStringLiteral("url"), url}}, context,
                   std::move(answer));
}

}  // namespace wumble
