// SPDX-License-Identifier: MIT
#pragma once
// The operating system's per-user secret store (the Secret Service on Linux,
// Keychain on macOS, Credential Manager on Windows) through QtKeychain, with
// every call bounded in time.
//
// QtKeychain's jobs are asynchronous. Each call here runs a local event loop
// until its job finishes or a guard timer fires: a keyring that waits for the
// user to unlock it would otherwise block the caller for ever. The local loop
// holds back user input, so no click can re-enter the caller meanwhile.
//
// A job that outlives its wait is left to finish on its own: its backend may
// still call back into it, so it must not be deleted. QtKeychain runs jobs one
// after another, so while such a job is outstanding every later job queues
// behind it; later calls then start their job (keeping the order of writes)
// but do not wait for it.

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

    // The answer to a call that returned Unavailable because its job had not
    // finished (a keyring waiting to be unlocked, or one queued behind such
    // a job): called on the main thread when the job finishes, while this
    // Keyring lives.
    using LateAnswer = std::function<void(const ReadResult&)>;

    explicit Keyring(QString service, int timeoutMs = DEFAULT_TIMEOUT_MS);
    ~Keyring();
    Keyring(const Keyring&) = delete;
    Keyring& operator=(const Keyring&) = delete;

    // With `wait` false the call returns Unavailable at once and the answer
    // comes through `late`, as for a job that outlived its wait.
    ReadResult read(const QString& key, LateAnswer late = {}, bool wait = true);
    Status write(const QString& key, const QString& value, LateAnswer late = {});
    // Removing a key that holds nothing is Ok.
    Status remove(const QString& key, LateAnswer late = {});

    // Whether the keyring answered the latest call (late answers count) and
    // nothing is still waiting for it. True before the first call.
    bool usable() const { return usable_; }

    // While held, a job that is not waited for is not started: asking the
    // keyring loads its backend (libsecret, GIO, their threads), which a
    // program on its way to its first picture can leave for later. Such jobs
    // start on release(), in the order they were made; a later waited call
    // queues behind them as behind a slow job. A call that waits, with
    // nothing held before it, still runs at once.
    void hold();
    void release();

private:
    Status run(QKeychain::Job* job, QString* readValue, LateAnswer late, bool wait = true);

    QObject context_;  // owns the connections to jobs that may answer late
    QString service_;
    int timeoutMs_;
    quint64 issued_ = 0;   // jobs started so far; the latest one's number
    int outstanding_ = 0;  // jobs started and not finished yet
    bool usable_ = true;
    bool held_ = false;
    std::vector<QKeychain::Job*> heldJobs_;  // made while held, not started yet
};

}  // namespace wumble
