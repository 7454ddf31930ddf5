// SPDX-License-Identifier: MIT
#pragma once
// fetch_text through the network module. libcurl, OpenSSL and the libraries
// they bring (a few dozen) live in a module of their own, loaded on the first
// fetch, on a thread of its own: the window neither links them nor waits for
// them to load before its first picture.

#include "bridge/FetchRules.h"
#include "bridge/HostBridge.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace wumble {

// The module's one entry point, by this name: a fetcher trusting exactly the
// PEM roots given (which must outlive it), or null when it cannot be made.
inline constexpr char FETCH_MODULE_ENTRY[] = "wumble_fetch_create";
using FetchModuleEntry = TextFetcher* (*)(const char* pem, qsizetype pemSize, bool httpsOnly, bool dropBom);

// Where the module lies for the running program: next to it (a build
// folder), else in lib/games/wumble/ beside the program's own folder (installed).
// Empty when neither holds it.
QString fetchModulePath();

class ModuleFetcher final : public TextFetcher {
public:
    // `roots`: PEM root certificates, the only ones trusted; the bytes must
    // outlive the fetcher. `modulePath`: the module (empty: none to load).
    ModuleFetcher(QByteArray roots, FetchRules rules, QString modulePath);
    // Waits for a load under way; pending transfers' answers are dropped.
    ~ModuleFetcher() override;

    // Before the module is loaded, requests wait for it; a module that
    // cannot be loaded answers each with a failure.
    void fetch(const QString& url, AnswerSink done) override;

    // While held, the module is not loaded: requests wait. The program holds
    // it until its first picture is on the screen, so that loading does not
    // compete with starting up.
    void hold();
    void release();

private:
    void load();

    struct Pending {
        QString url;
        AnswerSink done;
    };

    const QByteArray roots_;
    const FetchRules rules_;
    const QString path_;
    std::mutex mutex_;
    std::shared_ptr<TextFetcher> inner_;  // once loaded
    bool failed_ = false;                 // the module could not be loaded
    bool held_ = false;
    std::vector<Pending> pending_;
    std::thread loader_;
};

}  // namespace wumble
