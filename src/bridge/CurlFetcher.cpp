// SPDX-License-Identifier: MIT
#include "bridge/CurlFetcher.h"

#include "bridge/Utf8.h"


#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#if LIBCURL_VERSION_NUM < 0x075700
#error "libcurl 7.87 or newer is needed (CURLOPT_QUICK_EXIT, CURLOPT_PROTOCOLS_STR, CURLOPT_CAINFO_BLOB)"
#endif

namespace wumble {

namespace {

constexpr int MAX_REDIRECTS = 10;
constexpr int BACKGROUND_NICE = 10;  // the fetch thread's niceness, over the window's
constexpr qsizetype GROW_AT_ONCE = qsizetype(1) << 20;
constexpr long TLS_VERSIONS = long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_TLSv1_3);

// No failure text carries the URL (a calendar URL is a secret): libcurl's
// error buffer may name parts of it, its generic code descriptions do not.
QString failure(const char* what)
{
    return QString::fromLatin1(what);
}

const char* const TOO_LARGE = "the response is larger than 64 MiB";

QString failure(CURLcode code)
{
    if (code == CURLE_FILESIZE_EXCEEDED)
        return failure(TOO_LARGE);
    return QStringLiteral("request failed: %1").arg(QString::fromLatin1(curl_easy_strerror(code)));
}

QByteArray firstSet(const char* upper, const char* lower)
{
    QByteArray v = qgetenv(upper);
    if (v.isEmpty())
        v = qgetenv(lower);
    return v;
}

bool isBlank(unsigned char c)
{
    return c <= 0x20;
}

// Percent-encoding sets of the URL Standard for special (http/https) URLs.
bool encodeInPath(unsigned char c)
{
    return c < 0x20 || c >= 0x7F || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '?'
        || c == '`' || c == '{' || c == '}';
}

bool encodeInQuery(unsigned char c)
{
    return c < 0x20 || c >= 0x7F || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '\'';
}

void appendEncoded(std::string& out, std::string_view part, bool (*encode)(unsigned char))
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    for (const char ch : part) {
        const auto c = static_cast<unsigned char>(ch);
        if (encode(c)) {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 0xF];
        } else {
            out += ch;
        }
    }
}

// The trusted roots, parsed once and shared by every TLS connection while
// fetches are under way: each connection's context takes a reference to the
// one store instead of parsing the whole list again (tens of milliseconds and
// over a megabyte each).
class RootStore {
public:
    explicit RootStore(const QByteArray& pem)
    {
        store_ = X509_STORE_new();
        if (!store_)
            return;
        BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
        STACK_OF(X509_INFO)* infos = bio ? PEM_X509_INFO_read_bio(bio, nullptr, nullptr, nullptr) : nullptr;
        int added = 0;
        for (int i = 0; infos && i < sk_X509_INFO_num(infos); ++i) {
            X509_INFO* info = sk_X509_INFO_value(infos, i);
            if (info->x509 && X509_STORE_add_cert(store_, info->x509) == 1)
                ++added;
        }
        sk_X509_INFO_pop_free(infos, X509_INFO_free);
        BIO_free(bio);
        // The flags libcurl gives the store it builds itself.
        if (added == 0 || X509_STORE_set_flags(store_, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN) != 1) {
            X509_STORE_free(store_);
            store_ = nullptr;
        }
    }
    ~RootStore() { X509_STORE_free(store_); }
    RootStore(const RootStore&) = delete;
    RootStore& operator=(const RootStore&) = delete;

    // Null when the list held no certificate or could not be read.
    X509_STORE* get() const { return store_; }

    // libcurl's TLS context hook: the context trusts exactly this store.
    static CURLcode attach(CURL*, void* sslContext, void* self)
    {
        X509_STORE* store = static_cast<RootStore*>(self)->store_;
        if (!store)
            return CURLE_SSL_CACERT_BADFILE;
        SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslContext), store);  // takes a reference
        return CURLE_OK;
    }

private:
    X509_STORE* store_ = nullptr;
};

// Whether libcurl runs on OpenSSL, whose contexts the shared store fits.
bool curlUsesOpenSsl()
{
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info && info->ssl_version && std::string_view(info->ssl_version).rfind("OpenSSL", 0) == 0;
}

struct CurlUrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// The scheme of a URL libcurl has already accepted.
std::string schemeOf(const std::string& url)
{
    return url.rfind("https:", 0) == 0 ? "https" : "http";
}

}  // namespace

void initNetworking()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("the network library could not be initialised");
    });
}

ProxyEnv ProxyEnv::fromEnvironment()
{
    return {firstSet("HTTPS_PROXY", "https_proxy"), firstSet("HTTP_PROXY", "http_proxy"),
            firstSet("ALL_PROXY", "all_proxy"), firstSet("NO_PROXY", "no_proxy")};
}

QByteArray ProxyEnv::proxyFor(const std::string& scheme) const
{
    const QByteArray& specific = scheme == "https" ? https : http;
    return specific.isEmpty() ? all : specific;
}

std::optional<std::string> normaliseUrl(const QString& url)
{
    const QByteArray utf8 = url.toUtf8();
    std::string s;
    s.reserve(utf8.size());
    for (const char c : utf8) {
        if (c != '\t' && c != '\n' && c != '\r')
            s += c;
    }
    std::size_t begin = 0, end = s.size();
    while (begin < end && isBlank(static_cast<unsigned char>(s[begin])))
        ++begin;
    while (end > begin && isBlank(static_cast<unsigned char>(s[end - 1])))
        --end;
    const std::string_view in = std::string_view(s).substr(begin, end - begin);

    const std::size_t colon = in.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    std::string scheme(in.substr(0, colon));
    for (char& c : scheme)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https")
        return std::nullopt;

    std::size_t i = colon + 1;
    while (i < in.size() && (in[i] == '/' || in[i] == '\\'))
        ++i;
    const std::size_t authorityEnd = std::min(in.find_first_of("/\\?#", i), in.size());
    const std::string_view authority = in.substr(i, authorityEnd - i);
    if (authority.empty())
        return std::nullopt;

    std::string_view rest = in.substr(authorityEnd);
    rest = rest.substr(0, std::min(rest.find('#'), rest.size()));
    const std::size_t q = std::min(rest.find('?'), rest.size());
    std::string path(rest.substr(0, q));
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    if (path.empty())
        path.push_back('/');

    std::string out;
    out.reserve(in.size() * 3);
    out += scheme;
    out += "://";
    out += authority;
    appendEncoded(out, path, encodeInPath);
    appendEncoded(out, rest.substr(q), encodeInQuery);

    // libcurl's parser has the last word: port range, host syntax, IDN.
    std::unique_ptr<CURLU, CurlUrlDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, out.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    char* host = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || !host || !*host) {
        curl_free(host);
        return std::nullopt;
    }
    curl_free(host);
    char* full = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_URL, &full, 0) != CURLUE_OK || !full)
        return std::nullopt;
    std::string result(full);
    curl_free(full);
    return result;
}

namespace {

// One request, possibly over several redirect hops; each hop has a handle of
// its own, dropped when the hop ends.
struct Transfer {
    std::string url;  // the current hop
    ProxyEnv proxies;
    BodySink done;
    QByteArray body;
    CURL* easy = nullptr;  // the current hop's handle
    int redirects = 0;
    bool outOfMemory = false;
    bool tooLarge = false;
};

// Hands an answer to the caller. Nothing may throw past the worker's loop: an
// answer that cannot even be built or delivered (no memory left) is dropped,
// and the request stays unanswered.
void answer(Transfer& t, bool ok, const auto& text) noexcept
{
    try {
        t.done({ok, {}, QString(text)});
    } catch (...) {
    }
}

}  // namespace

// A transfer leaves behind freed memory (the parsed root certificates, TLS
// and transfer buffers), much of it in this thread's own malloc arena, which
// the allocator keeps for reuse. Fetches are rare (start-up and a calendar
// refresh every half hour), so once none is left it goes back to the system.
namespace {
void releaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
}  // namespace

class CurlFetcher::Worker {
public:
    Worker(QByteArray caBundle, FetchRules rules)
        : ca_(std::move(caBundle))
        , rules_(rules)
        , multi_(curl_multi_init())
    {
        if (!multi_)
            throw std::runtime_error("the HTTP client could not be created");
        try {
            thread_ = std::thread([this] { run(); });
        } catch (...) {
            curl_multi_cleanup(multi_);
            throw;
        }
    }

    ~Worker()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        curl_multi_wakeup(multi_);
        thread_.join();
        curl_multi_cleanup(multi_);
    }

    void submit(std::unique_ptr<Transfer> t)
    {
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(std::move(t));
        }
        curl_multi_wakeup(multi_);
    }

private:
    void run()
    {
        // Fetches are never in a hurry: the window, starting up or being
        // dragged, comes first when both want the processor (parsing the
        // roots alone takes tens of milliseconds).
#ifdef __linux__
        setpriority(PRIO_PROCESS, id_t(gettid()), BACKGROUND_NICE);
#endif
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> fresh;
            {
                std::lock_guard lock(mutex_);
                if (stop_)
                    break;
                fresh.swap(incoming_);
            }
            for (auto& t : fresh)
                start(std::move(t));

            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            bool finished = false;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                if (msg->msg == CURLMSG_DONE) {
                    finish(msg->easy_handle, msg->data.result);
                    finished = true;
                }
            }
            if (finished && active_.empty()) {
                // The parsed roots go too (a few hundred kilobytes); the
                // next fetch, half an hour on, parses them again.
                roots_.reset();
                rootsParsed_ = false;
                releaseFreedMemory();
            }
            // Sleeps until a socket is ready, libcurl's next timeout, or a
            // wakeup for new work or the stop.
            curl_multi_poll(multi_, nullptr, 0, 60 * 1000, nullptr);
        }
        // Pending transfers are dropped unanswered; the quick-exit option
        // keeps this from waiting on name resolution.
        for (auto& [easy, t] : active_) {
            curl_multi_remove_handle(multi_, easy);
            curl_easy_cleanup(easy);
        }
        active_.clear();
    }

    // Neither start() nor finish() lets an exception out: every failure on
    // this thread, an allocation that fails included, ends as a failure
    // answer for the request it belongs to.
    void start(std::unique_ptr<Transfer> t) noexcept
    {
        CURL* easy = nullptr;
        try {
            easy = makeHandle(*t);
            if (easy && curl_multi_add_handle(multi_, easy) == CURLM_OK) {
                t->easy = easy;
                active_.emplace(easy, std::move(t));
                return;
            }
        } catch (...) {
            if (easy)
                curl_multi_remove_handle(multi_, easy);  // harmless when it was never added
        }
        if (easy)
            curl_easy_cleanup(easy);
        answer(*t, false, "the HTTP client could not be created");
    }

    void finish(CURL* easy, CURLcode result) noexcept
    {
        auto it = active_.find(easy);
        if (it == active_.end())
            return;
        std::unique_ptr<Transfer> t = std::move(it->second);
        active_.erase(it);

        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        const char* location = nullptr;
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
        std::string next;
        try {
            next = location ? location : "";
        } catch (...) {
            result = CURLE_OUT_OF_MEMORY;
        }
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
        t->easy = nullptr;

        if (t->tooLarge) {
            answer(*t, false, TOO_LARGE);
            return;
        }
        if (result != CURLE_OK) {
            if (t->outOfMemory || result == CURLE_OUT_OF_MEMORY)
                answer(*t, false, NO_MEMORY);
            else
                answer(*t, false, failure(result));
            return;
        }
        const bool redirect = (status == 301 || status == 302 || status == 303 || status == 307 || status == 308)
            && !next.empty();
        if (!redirect) {
            deliver(*t);
            return;
        }
        if (t->redirects == MAX_REDIRECTS) {
            answer(*t, false, "too many redirects (more than 10)");
            return;
        }
        if (next.rfind("https://", 0) != 0 && next.rfind("http://", 0) != 0) {
            answer(*t, false, "redirected to a scheme other than http or https");
            return;
        }
        ++t->redirects;
        t->url = std::move(next);
        t->body = QByteArray();
        start(std::move(t));
    }

    // Answers with the body, handed on as it is.
    void deliver(Transfer& t) noexcept
    {
        try {
            t.done({true, std::exchange(t.body, QByteArray()), {}});
        } catch (...) {
        }
    }

    static size_t onBody(char* data, size_t size, size_t count, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        if (n > size_t(MAX_BODY_BYTES - t->body.size())) {
            t->tooLarge = true;
            t->body = QByteArray();
            return 0;  // stops the transfer at once
        }
        try {
            if (t->body.isEmpty()) {
                // Room for the whole body at once when its length is declared
                // (never more than the ceiling), instead of growing by steps.
                curl_off_t declared = -1;
                if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) == CURLE_OK
                    && declared > 0 && declared <= MAX_BODY_BYTES)
                    t->body.reserve(qsizetype(declared));
            }
            // A body of no declared length that outgrows the first megabyte
            // gets room up to the ceiling at once: the pages are only taken
            // as they are written, and no step of growth copies the body
            // or leaves an old block behind.
            const qsizetype needed = t->body.size() + qsizetype(n);
            if (needed > t->body.capacity() && needed > GROW_AT_ONCE)
                t->body.reserve(MAX_BODY_BYTES);
            t->body.append(data, qsizetype(n));
        } catch (...) {
            t->outOfMemory = true;
            t->body = QByteArray();
            return 0;  // fails the transfer with a write error
        }
        return n;
    }

    CURL* makeHandle(Transfer& t)
    {
        CURL* e = curl_easy_init();
        if (!e)
            return nullptr;
        const std::string scheme = schemeOf(t.url);
        const QByteArray proxy = t.proxies.proxyFor(scheme);
        const curl_blob ca{const_cast<char*>(ca_.constData()), size_t(ca_.size()), CURL_BLOB_NOCOPY};

        bool ok = true;
        auto set = [&](CURLoption opt, auto value) { ok = ok && curl_easy_setopt(e, opt, value) == CURLE_OK; };
        set(CURLOPT_URL, t.url.c_str());
        set(CURLOPT_PRIVATE, static_cast<void*>(&t));
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_QUICK_EXIT, 1L);
        set(CURLOPT_PROTOCOLS_STR, scheme.c_str());
        set(CURLOPT_HTTPGET, 1L);
        // Redirects are followed here, hop by hop, so that each hop takes the
        // proxy of its own scheme.
        set(CURLOPT_FOLLOWLOCATION, 0L);
        set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));

        set(CURLOPT_SSLVERSION, TLS_VERSIONS);
        set(CURLOPT_SSL_VERIFYPEER, 1L);
        set(CURLOPT_SSL_VERIFYHOST, 2L);
        set(CURLOPT_PROXY_SSLVERSION, TLS_VERSIONS);
        set(CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
        set(CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
        // Only the built-in roots are trusted: libcurl's compiled-in bundle
        // and folder of the system's certificates are switched off.
        const char* const none = nullptr;
        set(CURLOPT_CAINFO, none);
        set(CURLOPT_CAPATH, none);
        set(CURLOPT_PROXY_CAINFO, none);
        set(CURLOPT_PROXY_CAPATH, none);
        if (!rootsParsed_) {
            rootsParsed_ = true;
            if (curlUsesOpenSsl())
                roots_ = std::make_unique<RootStore>(ca_);
        }
        if (roots_) {
            // The hook runs for the server's and a proxy's TLS alike.
            set(CURLOPT_SSL_CTX_FUNCTION, &RootStore::attach);
            set(CURLOPT_SSL_CTX_DATA, static_cast<void*>(roots_.get()));
        } else {
            set(CURLOPT_CAINFO_BLOB, &ca);
            set(CURLOPT_PROXY_CAINFO_BLOB, &ca);
        }

        // A peer that vanished (suspend, a NAT that forgot the connection)
        // is noticed by TCP keep-alive probes, with no time limit on the
        // request itself.
        set(CURLOPT_TCP_KEEPALIVE, 1L);
        set(CURLOPT_TCP_KEEPIDLE, 60L);
        set(CURLOPT_TCP_KEEPINTVL, 60L);

        // Set explicitly, even when empty, so that libcurl reads no proxy
        // variable of its own (it prefers the lower-case names).
        set(CURLOPT_PROXY, proxy.constData());
        set(CURLOPT_NOPROXY, t.proxies.noProxy.constData());

        // Nothing outlives the request: no connection, DNS answer or TLS
        // session is kept for another one.
        set(CURLOPT_FRESH_CONNECT, 1L);
        set(CURLOPT_FORBID_REUSE, 1L);
        set(CURLOPT_DNS_CACHE_TIMEOUT, 0L);
        set(CURLOPT_SSL_SESSIONID_CACHE, 0L);

        // No time limit: 0 would mean libcurl's default of 300 s for
        // connecting, so take the largest value it accepts.
        set(CURLOPT_CONNECTTIMEOUT_MS, long(INT_MAX));

        // A declared length past the ceiling is refused before any of the
        // body is read; an undeclared one is stopped in onBody.
        set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(MAX_BODY_BYTES));
        set(CURLOPT_WRITEFUNCTION, &Worker::onBody);
        set(CURLOPT_WRITEDATA, static_cast<void*>(&t));
        if (!ok) {
            curl_easy_cleanup(e);
            return nullptr;
        }
        return e;
    }

    const QByteArray ca_;
    // Parsed on the worker thread at the first transfer; null when libcurl
    // does not run on OpenSSL.
    std::unique_ptr<RootStore> roots_;
    bool rootsParsed_ = false;
    const FetchRules rules_;
    CURLM* const multi_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Transfer>> incoming_;
    bool stop_ = false;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active_;  // the worker's own
    std::thread thread_;
};

CurlFetcher::CurlFetcher(QByteArray caBundle, FetchRules rules)
    : rules_(rules)
{
    initNetworking();
    worker_ = std::make_unique<Worker>(std::move(caBundle), rules);
}

CurlFetcher::~CurlFetcher() = default;

void CurlFetcher::fetch(const QString& url, AnswerSink done)
{
    // Decoded on the worker thread. The decoded copy is twice the size of
    // the body; when it cannot be had, the request fails.
    fetchBody(url, [dropBom = rules_.dropBom, done = std::move(done)](BodyAnswer a) {
        if (!a.ok) {
            done({false, std::move(a.error)});
            return;
        }
        QString text;
        try {
            text = decodeUtf8(std::exchange(a.body, QByteArray()));
            if (dropBom && text.startsWith(QChar(0xFEFF)))
                text.remove(0, 1);
        } catch (...) {
            done({false, failure(NO_MEMORY)});
            return;
        }
        done({true, std::move(text)});
    });
}

void CurlFetcher::fetchBody(const QString& url, BodySink done)
{
    if (refusedByScheme(rules_, url)) {
        done({false, {}, failure(HTTPS_ONLY)});
        return;
    }
    std::optional<std::string> normal = normaliseUrl(url);
    if (!normal) {
        done({false, {}, failure("invalid URL")});
        return;
    }
    auto t = std::make_unique<Transfer>();
    t->url = std::move(*normal);
    t->proxies = ProxyEnv::fromEnvironment();
    t->done = std::move(done);
    worker_->submit(std::move(t));
}

}  // namespace wumble
