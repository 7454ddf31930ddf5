// SPDX-License-Identifier: MIT
#include "view/settings/Keyring.h"

#include <QTimer>

#include <memory>
#include <utility>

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

Keyring::ReadResult resultOf(QKeychain::Job& job)
{
    Keyring::ReadResult r;
    r.status = statusOf(job);
    if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(&job); read && r.status == Keyring::Status::Ok)
        r.value = read->textData();
    return r;
}

// Calls a callback that is to run once, at the first of several occasions.
void callOnce(const std::shared_ptr<std::function<void()>>& f)
{
    if (*f)
        std::exchange(*f, {})();
}

}  // namespace

// One call's job from the caller's side: who is to hear of it, and whether
// the caller has heard already (from the guard, or at once behind a job that
// outlived its own).
struct Keyring::Pending {
    Answer answer;
    LateAnswer late;
    bool answered = false;
    bool overdue = false;  // answered Unavailable while the job went on
    QTimer* guard = nullptr;
};

Keyring::Keyring(QString service, int timeoutMs)
    : service_(std::move(service))
    , timeoutMs_(timeoutMs)
{
}

// Jobs still outstanding keep running; their connections and guards go with
// `context_`, so an answer after this touches nothing of this object. Jobs
// never started have nothing to answer and go with it.
Keyring::~Keyring()
{
    for (const auto& held : heldJobs_)
        delete held.first;
}

void Keyring::hold()
{
    held_ = true;
}

void Keyring::release()
{
    held_ = false;
    const auto jobs = std::exchange(heldJobs_, {});
    for (const auto& [job, pending] : jobs)
        start(job, pending);
}

void Keyring::read(const QString& key, Answer answer, LateAnswer late)
{
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    run(job, std::move(answer), std::move(late));
}

void Keyring::write(const QString& key, const QString& value, Answer answer, LateAnswer late)
{
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(value);
    run(job, std::move(answer), std::move(late));
}

void Keyring::remove(const QString& key, Answer answer, LateAnswer late)
{
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    // Nothing there to remove is what a removal wants.
    const auto removed = [](Answer a) -> Answer {
        if (!a)
            return a;
        return [a = std::move(a)](ReadResult r) {
            if (r.status == Status::NotFound)
                r.status = Status::Ok;
            a(r);
        };
    };
    run(job, removed(std::move(answer)), removed(std::move(late)));
}

void Keyring::run(QKeychain::Job* job, Answer answer, LateAnswer late)
{
    // Never a plain-text copy of the secret, whatever the backend offers.
    job->setInsecureFallback(false);
    // The job deletes itself once finished, also when that is after its guard.
    job->setAutoDelete(true);

    const quint64 number = ++issued_;
    auto pending = std::make_shared<Pending>();
    pending->answer = std::move(answer);
    pending->late = std::move(late);
    QObject::connect(job, &QKeychain::Job::finished, &context_, [this, number, pending](QKeychain::Job* j) {
        const ReadResult r = resultOf(*j);
        --outstanding_;
        if (pending->overdue)
            --overdue_;
        delete pending->guard;
        pending->guard = nullptr;
        if (number == issued_)
            usable_ = r.status != Status::Unavailable;
        if (!pending->answered) {
            pending->answered = true;
            if (pending->answer)
                pending->answer(r);
        } else if (pending->late) {
            pending->late(r);
        }
        if (outstanding_ == 0)
            jobEnded();
    });
    if (held_)
        heldJobs_.emplace_back(job, pending);
    else
        start(job, pending);
}

void Keyring::start(QKeychain::Job* job, const std::shared_ptr<Pending>& pending)
{
    ++outstanding_;
    const auto giveUp = [this, pending] {
        if (pending->answered)
            return;
        pending->answered = true;
        pending->overdue = true;
        ++overdue_;
        if (pending->answer)
            pending->answer(ReadResult{});
    };
    if (overdue_ > 0) {
        // Queued behind a job that outlived its guard: it would only wait
        // out its own guard too. Answered now, after the call has returned.
        QTimer::singleShot(0, &context_, giveUp);
    } else {
        pending->guard = new QTimer(&context_);
        pending->guard->setSingleShot(true);
        // Precise, as is the bound of finish(): a guard that runs out before
        // that bound has answered by then.
        pending->guard->setTimerType(Qt::PreciseTimer);
        QObject::connect(pending->guard, &QTimer::timeout, &context_, giveUp);
        pending->guard->start(timeoutMs_);
    }
    job->start();
}

void Keyring::jobEnded()
{
    const auto waiters = std::exchange(idleWaiters_, {});
    for (const auto& w : waiters)
        w();
}

void Keyring::finish(std::function<void()> done)
{
    release();
    if (outstanding_ == 0) {
        if (done)
            done();
        return;
    }
    auto once = std::make_shared<std::function<void()>>(std::move(done));
    idleWaiters_.emplace_back([once] { callOnce(once); });
    QTimer::singleShot(timeoutMs_, Qt::PreciseTimer, &context_, [once] { callOnce(once); });
}

}  // namespace wumble
