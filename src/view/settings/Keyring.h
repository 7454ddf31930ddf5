// SPDX-License-Identifier: MIT
#pragma once
// The operating system's per-user secret store (the Secret Service on Linux,
// Keychain on macOS, Credential Manager on Windows) through QtKeychain, with
// every call answered within a bounded time.
//
// Every call returns at once; its answer comes on the main thread, never
// before the call has returned. A guard timer answers "unavailable" when the
// job has not finished in time (a keyring waiting for the user to unlock it
// may never finish); the job goes on, and its real result comes later
// through the call's late answer.
//
// QtKeychain runs jobs one after another, so while a job has outlived its
// guard every later job queues behind it: such a later call is answered
// "unavailable" at once (it would only wait out its guard too), and its job
// still runs once the keyring answers, keeping the order of writes.

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace QKeychain {
class Job;
}

namespace wumble {

class Keyring {
public:
    enum class Status {
        Ok,
        NotFound,     // read only: no secret under that key
        Unavailable,  // no keyring, a locked or refusing one, or no answer in time
    };
    struct ReadResult {
        Status status = Status::Unavailable;
        QString value;
    };

    static constexpr int DEFAULT_TIMEOUT_MS = 2000;

    // A call's answer: the job's result, or Unavailable once the guard time
    // has passed without one.
    using Answer = std::function<void(const ReadResult&)>;
    // The result of a job whose call was answered Unavailable before the job
    // finished. Both are called on the main thread while this Keyring lives.
    using LateAnswer = Answer;

    explicit Keyring(QString service, int timeoutMs = DEFAULT_TIMEOUT_MS);
    ~Keyring();
    Keyring(const Keyring&) = delete;
    Keyring& operator=(const Keyring&) = delete;

    void read(const QString& key, Answer answer, LateAnswer late = {});
    void write(const QString& key, const QString& value, Answer answer, LateAnswer late = {});
    // Removing a key that holds nothing is Ok.
    void remove(const QString& key, Answer answer, LateAnswer late = {});

    // Whether the keyring answered the latest job (late answers count) and
    // no job has outlived its guard unanswered. True before the first call.
    bool usable() const { return usable_ && overdue_ == 0; }

    // Calls `done` once every job started so far has finished, or once the
    // guard time has passed, whichever comes first: at once when none is
    // outstanding. Jobs still held are started first. For the end of a run,
    // so that what the keyring stored is known before the program ends.
    void finish(std::function<void()> done);

    // While held, jobs are not started: asking the keyring loads its backend
    // (libsecret, GIO, their threads), which a program on its way to its
    // first picture can leave for later. They start on release(), in the
    // order they were made; their guard runs from then.
    void hold();
    void release();

private:
    struct Pending;
    void run(QKeychain::Job* job, Answer answer, LateAnswer late);
    void start(QKeychain::Job* job, const std::shared_ptr<Pending>& pending);
    void jobEnded();

    QObject context_;  // owns the connections and guards of running jobs
    QString service_;
    int timeoutMs_;
    quint64 issued_ = 0;   // jobs made so far; the latest one's number
    int outstanding_ = 0;  // jobs started and not finished yet
    int overdue_ = 0;      // of those, the ones whose guard has answered
    bool usable_ = true;
    bool held_ = false;
    // Made while held, not started yet.
    std::vector<std::pair<QKeychain::Job*, std::shared_ptr<Pending>>> heldJobs_;
    std::vector<std::function<void()>> idleWaiters_;  // finish() callers
};

}  // namespace wumble
