/*
 * Keeps secrets in the desktop keyring through QtKeychain jobs. Each public method builds a read,
 * write or delete job for the program's service name and the given key, then hands it to Run. Run
 * starts the job and a single-shot timer side by side. A shared flag lets only the first of the
 * two reach done; the other is dropped. The job's error is turned into Found, Done, NotFound or
 * Unavailable.
 */
#include "core/KeyringPasswordStore.h"

#include <QPointer>
#include <QTimer>

#include <memory>

#include <qt6keychain/keychain.h>

namespace {

using Answer = PasswordStore::Answer;
using Status = PasswordStore::Status;

// Starts job and hands its answer, or the timeout's, to done exactly once, unless context has gone.
void Run(QKeychain::Job* job, int timeout, QObject* context, const PasswordStore::Done& done)
{
    // The job deletes itself after it finishes, and the timer goes with it as its child, so
    // nothing here is freed by hand.
    job->setAutoDelete(true);
    job->setInsecureFallback(false); // never a plain-text file instead of the keyring
    // Both the timer lambda and the finished lambda hold copies of answer, so the flag is shared:
    // whichever fires second sees it set and returns.
    auto answered = std::make_shared<bool>(false);
    QPointer<QObject> guard(context);
    // hasContext tells a null context, which always gets the answer, from a context that has since
    // been destroyed, which makes the QPointer null.
    const auto answer = [answered, guard, hasContext = context != nullptr, done](const Answer& a) {
        if (*answered)
            return;
        *answered = true;
        if (done && (!hasContext || guard))
            done(a);
    };
    auto* timer = new QTimer(job);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, job, [answer, timeout] {
        // The timeout is given in milliseconds and shown in seconds: 3000 reads as "3 s".
        answer({Status::Unavailable,
                {},
                QStringLiteral("the keyring did not answer within %1 s").arg(timeout / 1000.0)});
    });
    QObject::connect(job, &QKeychain::Job::finished, job, [answer](QKeychain::Job* j) {
        Answer a;
        switch (j->error()) {
        case QKeychain::NoError:
            a.status = Status::Done;
            // Only a read job carries a secret; a write or delete that succeeds stays Done.
            if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j)) {
                a.status = Status::Found;
                a.secret = read->textData();
            }
            break;
        case QKeychain::EntryNotFound:
            a.status = Status::NotFound;
            break;
        default:
            a.status = Status::Unavailable;
            // Some backends give no error text, so a fixed sentence stands in for the empty one.
            a.error = j->errorString().isEmpty() ? QStringLiteral("the keyring refused") : j->errorString();
            break;
        }
        answer(a);
    });
    timer->start(timeout);
    job->start();
}

} // namespace

void KeyringPasswordStore::readSecret(const QString& key, QObject* context, Done done)
{
    auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(Service));
    job->setKey(key);
    Run(job, m_timeout, context, done);
}

void KeyringPasswordStore::writeSecret(const QString& key, const QString& secret, QObject* context, Done done)
{
    auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(Service));
    job->setKey(key);
    job->setTextData(secret);
    Run(job, m_timeout, context, done);
}

void KeyringPasswordStore::removeSecret(const QString& key, QObject* context, Done done)
{
    auto* job = new QKeychain::DeletePasswordJob(QString::fromLatin1(Service));
    job->setKey(key);
    // The wrapper is what Run guards with context, so a NotFound is turned into Done only for a
    // caller that is still there.
    Run(job, m_timeout, context, [done](const Answer& a) {
        // Nothing to remove is as good as removed.
        if (done)
            done(a.status == Status::NotFound ? Answer{Status::Done, {}, {}} : a);
    });
}
