// SPDX-License-Identifier: MIT
#include "view/settings/Keyring.h"

#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <utility>

#include <qt6keychain/keychain.h>

namespace wumble {

namespace {

Keyring::Status statusOf(const QKeychain::Job& job);

Keyring::ReadResult resultOf(QKeychain::Job& job)
{
    Keyring::ReadResult r;
    r.status = statusOf(job);
    if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(&job); read && r.status == Keyring::Status::Ok)
        r.value = read->textData();
    return r;
}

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
// with it, so a late answer touches nothing of this object. Jobs never
// started have nothing to answer and go with it.
Keyring::~Keyring()
{
    for (QKeychain::Job* job : heldJobs_)
        delete job;
}

void Keyring::hold()
{
    held_ = true;
}

void Keyring::release()
{
    held_ = false;
    const std::vector<QKeychain::Job*> jobs = std::exchange(heldJobs_, {});
    for (QKeychain::Job* job : jobs)
        job->start();
}

Keyring::ReadResult Keyring::read(const QString& key, LateAnswer late, bool wait)
{
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    ReadResult r;
    r.status = run(job, &r.value, std::move(late), wait);
    return r;
}

Keyring::Status Keyring::write(const QString& key, const QString& value, LateAnswer late)
{
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(value);
    return run(job, nullptr, std::move(late));
}

Keyring::Status Keyring::remove(const QString& key, LateAnswer late)
{
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    LateAnswer removed;
    if (late) {
        removed = [late = std::move(late)](ReadResult r) {
            if (r.status == Status::NotFound)
                r.status = Status::Ok;
            late(r);
        };
    }
    const Status s = run(job, nullptr, std::move(removed));
    return s == Status::NotFound ? Status::Ok : s;
}

Keyring::Status Keyring::run(QKeychain::Job* job, QString* readValue, LateAnswer late, bool wait)
{
    // Never a plain-text copy of the secret, whatever the backend offers.
    job->setInsecureFallback(false);
    // The job deletes itself once finished, also when that is after our wait.
    job->setAutoDelete(true);

    const quint64 number = ++issued_;
    const bool queuedBehindStuckJob = outstanding_ > 0;
    ++outstanding_;
    // Set once this call has returned without the job's answer.
    auto answeredLate = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, &context_,
                     [this, number, answeredLate, late = std::move(late)](QKeychain::Job* j) {
                         --outstanding_;
                         if (number == issued_)
                             usable_ = statusOf(*j) != Status::Unavailable;
                         if (*answeredLate && late)
                             late(resultOf(*j));
                     });

    if (queuedBehindStuckJob || !wait) {
        // Queued, it would only wait out its guard too; let it run when the
        // keyring answers, in order after the jobs before it. Not waited for,
        // it answers the same way.
        usable_ = false;
        *answeredLate = true;
        if (held_)
            heldJobs_.push_back(job);
        else
            job->start();
        return Status::Unavailable;
    }

    QEventLoop loop;
    bool finished = false;
    Status status = Status::Unavailable;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* j) {
        finished = true;
        const ReadResult r = resultOf(*j);
        status = r.status;
        if (readValue)
            *readValue = r.value;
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
        *answeredLate = true;
        return Status::Unavailable;
    }
    return status;
}

}  // namespace wumble
