// SPDX-License-Identifier: MIT
#include "view/FetchText.h"

#include "bridge/HostBridge.h"
#include "bridge/HelperFetcher.h"
#include "bridge/Roots.h"

#include <QVariantMap>

namespace wumble {

namespace {

// Without a host the view fetches by itself, as a page would: any http or
// https URL, the leading byte-order mark dropped. Made on first use, on the
// main thread; the fetcher is declared last so its worker stops first.
struct StandAloneFetch {
    MainThreadPost post;
    HelperFetcher fetcher{builtInRootCertificates(), FetchRules{.httpsOnly = false, .dropBom = true},
                          fetchHelperPaths()};
};

StandAloneFetch& standAlone()
{
    static StandAloneFetch instance;
    return instance;
}

}  // namespace

void fetchText(HostBridge* bridge, QObject* context, const QString& url, FetchCallback done)
{
    BridgeCallback answer = [done = std::move(done)](const BridgeAnswer& a) {
        done(a.ok ? FetchResult(a.text) : FetchResult());
    };
    if (bridge) {
        bridge->invoke(QStringLiteral("fetch_text"), QVariantMap{{QStringLiteral("url"), url}}, context,
                       std::move(answer));
        return;
    }
    StandAloneFetch& direct = standAlone();
    direct.fetcher.fetch(url, direct.post.sinkFor(context, std::move(answer)));
}

}  // namespace wumble
