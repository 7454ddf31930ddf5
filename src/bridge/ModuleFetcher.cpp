// SPDX-License-Identifier: MIT
#include "bridge/ModuleFetcher.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include <dlfcn.h>
#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace wumble {

namespace {
// Requests queue under a mutex until a loader thread has opened the module and made the fetcher
// inside it; from then on they pass straight through, or are refused if loading failed. The
// outcome, kept in inner_ or failed_, is set once, so a failed load is not tried again. Holding
// only delays the start of the loader, which fetch() or release() then launches.
constexpr char MODULE_NAME[] = "wumble-fetch.so";
constexpr char FAILED[] = "the network module could not be loaded";
}  // namespace

QString fetchModulePath()
{
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {dir + QLatin1Char('/') + QLatin1String(MODULE_NAME),
                                     dir + QStringLiteral("/../lib/games/wumble/") + QLatin1String(MODULE_NAME)}) {
        const QFileInfo info(candidate);
        if (info.isFile())
            return info.canonicalFilePath();
    }
    return {};
}

ModuleFetcher::ModuleFetcher(QByteArray roots, FetchRules rules, QString modulePath)
    : roots_(std::move(roots))
    , rules_(rules)
    , path_(std::move(modulePath))
{
}

ModuleFetcher::~ModuleFetcher()
{
    if (loader_.joinable())
        loader_.join();
    // The module stays loaded: its code runs until the fetcher's worker has
    // stopped, and libraries it brings (OpenSSL) cannot be unloaded anyway.
}

void ModuleFetcher::fetch(const QString& url, AnswerSink done)
{
    std::unique_lock lock(mutex_);
    if (inner_) {
        // Called without the lock, so a sink that is answered at once can call fetch() again
        // without deadlocking on mutex_.
        const std::shared_ptr<TextFetcher> inner = inner_;
        lock.unlock();
        inner->fetch(url, std::move(done));
        return;
    }
    if (failed_) {
        lock.unlock();
        done(BridgeAnswer{false, QString::fromLatin1(FAILED)});
        return;
    }
    pending_.push_back({url, std::move(done)});
    // joinable() stays true after load() has returned, until the destructor joins, so later
    // requests cannot start a second load.
    if (!held_ && !loader_.joinable())
        loader_ = std::thread([this] { load(); });
}

void ModuleFetcher::hold()
{
    std::lock_guard lock(mutex_);
    held_ = true;
}

void ModuleFetcher::release()
{
    std::lock_guard lock(mutex_);
    held_ = false;
    if (!pending_.empty() && !loader_.joinable() && !inner_ && !failed_)
        loader_ = std::thread([this] { load(); });
}

void ModuleFetcher::load()
{
    // Loading and setting up TLS takes tens of milliseconds of processor
    // time; the window, starting up, comes first.
#ifdef __linux__
    setpriority(PRIO_PROCESS, id_t(gettid()), 10);
#endif
    std::shared_ptr<TextFetcher> made;
    if (!path_.isEmpty()) {
        // RTLD_NOW makes an unresolved symbol fail here, where it becomes an answer, rather than
        // at its first call during a transfer.
        void* module = dlopen(QFile::encodeName(path_).constData(), RTLD_NOW | RTLD_LOCAL);
        const auto entry = module ? reinterpret_cast<FetchModuleEntry>(dlsym(module, FETCH_MODULE_ENTRY)) : nullptr;
        if (entry)
            made.reset(entry(roots_.constData(), roots_.size(), rules_.httpsOnly, rules_.dropBom));
        if (!made)
            std::fprintf(stderr, "wumble: %s: %s\n", FAILED, module ? "no fetcher" : dlerror());
    } else {
        std::fprintf(stderr, "wumble: %s: %s not found\n", FAILED, MODULE_NAME);
    }
    std::vector<Pending> waiting;
    {
        // The outcome is set and the queue emptied under one lock: a concurrent request is either
        // in `waiting` or finds the outcome, so none is stranded in pending_.
        std::lock_guard lock(mutex_);
        inner_ = made;
        failed_ = !made;
        waiting.swap(pending_);
    }
    for (Pending& p : waiting) {
        if (made)
            made->fetch(p.url, std::move(p.done));
        else
            p.done(BridgeAnswer{false, QString::fromLatin1(FAILED)});
    }
}

}  // namespace wumble
