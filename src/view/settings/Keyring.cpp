#include "view/settings/Keyring.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace wumble {

namespace {

Keyring::Status statusOf(const QKeychain::Job& job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return Keyring::Status::Ok;
    case QKeychain::EntryNotFound:
        return Keyring::Status::NotFound;
    default:
        // OtherError (no session bus, no daemon), AccessDenied (a locked
        // keyring), no backend, ...: the secret cannot be kept there.
        return Keyring::Status::Unavailable;
    }
}

}  // namespace

Keyring::Keyring(QString service, int timeoutMs)
    : service_(std::move(service))
    , timeoutMs_(timeoutMs)
{
}

// Jobs still outstanding keep running; their connections to `context_` go
// with it, so a late answer touches nothing of this object.
Keyring::~Keyring() = default;

Keyring::ReadResult Keyring::read(const QString& key)
{
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    ReadResult r;
    r.status = run(job, &r.value);
    return r;
}

Keyring::Status Keyring::write(const QString& key, const QString& value)
{
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(value);
    return run(job, nullptr);
}

Keyring::Status Keyring::remove(const QString& key)
{
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    const Status s = run(job, nullptr);
    return s == Status::NotFound ? Status::Ok : s;
}

Keyring::Status Keyring::run(QKeychain::Job* job, QString* readValue)
{
    // Never a plain-text copy of the secret, whatever the backend offers.
    job->setInsecureFallback(false);
    // The job deletes itself once finished, also when that is after our wait.
    job->setAutoDelete(true);

    const quint64 number = ++issued_;
    const bool queuedBehindStuckJob = outstanding_ > 0;
    ++outstanding_;
    QObject::connect(job, &QKeychain::Job::finished, &context_, [this, number](QKeychain::Job* j) {
        --outstanding_;
        if (number == issued_)
            usable_ = statusOf(*j) != Status::Unavailable;
    });

    if (queuedBehindStuckJob) {
        // It would only wait out its guard too; let it run when the keyring
        // answers, in order after the jobs before it.
        usable_ = false;
        job->start();
        return Status::Unavailable;
    }

    QEventLoop loop;
    bool finished = false;
    Status status = Status::Unavailable;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* j) {
        finished = true;
        status = statusOf(*j);
        if (readValue && status == Status::Ok)
            *readValue = static_cast<QKeychain::ReadPasswordJob*>(j)->textData();
        loop.quit();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(timeoutMs_);
    job->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!finished) {
        // Still waiting (for an unlock prompt, say), or our loop was told to
        // quit by an application that is shutting down.
        usable_ = false;
        return Status::Unavailable;
    }
    return status;
}

}  // namespace wumble
