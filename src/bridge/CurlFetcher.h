// SPDX-License-Identifier: MIT
#pragma once
// fetch_text over libcurl, built into the network helper (see
// HelperFetcher.h). One worker thread carries every transfer through
// libcurl's multi interface, so any number of requests can be in flight, a
// server that never answers holds no thread, and the main thread never waits
// for the network.

#include "bridge/FetchRules.h"
#include "bridge/HostBridge.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace wumble {

// Initialises libcurl for the process; later calls do nothing. Safe on any
// thread: the libcurl this needs sets itself up thread-safely.
void initNetworking();

// Proxy settings read from the environment when a request starts.
struct ProxyEnv {
    QByteArray https;    // HTTPS_PROXY, else https_proxy
    QByteArray http;     // HTTP_PROXY, else http_proxy
    QByteArray all;      // ALL_PROXY, else all_proxy
    QByteArray noProxy;  // NO_PROXY, else no_proxy

    static ProxyEnv fromEnvironment();
    // The proxy for a URL of `scheme` ("https" or "http"); empty for none.
    QByteArray proxyFor(const std::string& scheme) const;
};

// Brings a URL into the form sent on the wire: tabs and line breaks removed,
// surrounding blanks trimmed, backslashes in the path read as slashes, spaces
// and non-ASCII characters of the path and query percent-encoded, the fragment
// dropped. Nothing for a URL that is not http or https or has no host.
std::optional<std::string> normaliseUrl(const QString& url);

// A fetch's outcome with the body as it came, undecoded.
struct BodyAnswer {
    bool ok = false;
    QByteArray body;  // on success
    QString error;    // on failure: a one-line text
};
using BodySink = std::function<void(BodyAnswer)>;

class CurlFetcher final : public TextFetcher {
public:
    // `caBundle`: PEM root certificates, the only ones trusted.
    explicit CurlFetcher(QByteArray caBundle, FetchRules rules = {});
    // Returns without waiting for pending transfers; their answers are dropped.
    ~CurlFetcher() override;

    // Answers on the worker thread, or at once on the calling thread when the
    // URL is refused before any network activity.
    void fetch(const QString& url, AnswerSink done) override;
    // The same with the body undecoded (the rules' dropBom does not apply):
    // the network helper hands it on as it came, and the program decodes it.
    void fetchBody(const QString& url, BodySink done);

private:
    class Worker;
    FetchRules rules_;
    std::unique_ptr<Worker> worker_;
};

}  // namespace wumble
