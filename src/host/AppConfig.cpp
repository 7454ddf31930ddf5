// SPDX-License-Identifier: MIT
#include "host/AppConfig.h"

#include "host/Failure.h"
#include "view/cat/CatIcon.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include <pthread.h>

namespace wumble {

// Fills in the program's identity, its one window, the icon and the command names, and throws if
// the icon has the wrong size. buildAppConfigOnThread() runs this or another builder on a thread
// with a stack size of its own and waits for it. An exception from the builder or a thread that
// cannot start ends the process, so the caller only ever receives a configuration that the builder
// returned.
AppConfig buildAppConfig()
{
    AppConfig c;
    c.productName = QStringLiteral("wumble");
    c.version = QStringLiteral(WUMBLE_VERSION);
    c.identifier = QStringLiteral(WUMBLE_APP_ID);
    WindowConfig w;
    w.label = QStringLiteral("main");
    w.title = c.productName;
    w.accessibleName = c.productName + QStringLiteral(", a desktop pet cat");
    w.accessibleDescription = QStringLiteral(
        "a pixel-art cat that talks now and then. tap the cat to hear it, press b to change the scene; "
        "the editor button at the foot of the left column edits its name and voice lines.");
    w.clientSize = QSizeF(320.0, 240.0);
    c.windows.push_back(w);
    c.icon = catIcon(32);
    if (c.icon.size() != QSize(32, 32))
        throw std::runtime_error("the window icon is not 32 by 32");
    c.commandHandlers = {QStringLiteral("fetch_text")};
    return c;
}

namespace {

constexpr std::size_t CONFIG_STACK = 8388608;  // 8 MiB

// Lives on the caller's stack and is reached by pointer from the thread, which works because the
// caller joins before it returns. An empty config after the join means failure.
struct Job {
    const std::function<AppConfig()>& build;
    std::optional<AppConfig> config;
    std::string error;
};

void* runJob(void* arg)
{
#ifdef __linux__
    // Named from inside: from outside, the thread may already have ended.
    pthread_setname_np(pthread_self(), "app-config");  // at most 15 characters on Linux
#endif
    auto* job = static_cast<Job*>(arg);
    // An exception leaving a thread's start function would end in std::terminate, so it is carried
    // back as text.
    try {
        job->config = job->build();
    } catch (const std::exception& e) {
        job->error = e.what();
    } catch (...) {
        job->error = "unknown error";
    }
    return nullptr;
}

}  // namespace

AppConfig buildAppConfigOnThread(const std::function<AppConfig()>& build)
{
    Job job{build, std::nullopt, {}};
    pthread_attr_t attr;
    // These calls return the error number instead of setting errno; the first non-zero rc skips
    // the remaining steps and is what strerror() describes.
    int rc = pthread_attr_init(&attr);
    if (rc == 0)
        rc = pthread_attr_setstacksize(&attr, CONFIG_STACK);
    pthread_t thread{};
    if (rc == 0)
        rc = pthread_create(&thread, &attr, &runJob, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0)
        endWithFailure(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
    pthread_join(thread, nullptr);
    if (!job.config)
        endWithFailure("the generated application context failed during creation: " + job.error);
    return std::move(*job.config);
}

}  // namespace wumble
