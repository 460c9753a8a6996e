/*
 * Keeps secrets in a public map and answers every read, write and remove from a zero-delay timer,
 * so each answer arrives through the event loop after the call has returned. calls counts requests
 * when they are made, while unavailable is checked only when the timer fires.
 */
#pragma once

#include "core/PasswordStore.h"

#include <QCoreApplication>
#include <QMap>
#include <QPointer>
#include <QTimer>

// A keyring in memory for widget tests: answers through the event loop as the real one does, or
// answers every call Unavailable (no keyring service) when unavailable is set.
class FakePasswordStore : public PasswordStore
{
public:
    QMap<QString, QString> secrets;
    bool unavailable = false;
    int calls = 0;

protected:
    void readSecret(const QString& key, QObject* context, Done done) override
    {
        later(context, done, [this, key] {
            if (!secrets.contains(key))
                return Answer{Status::NotFound, {}, {}};
            return Answer{Status::Found, secrets.value(key), {}};
        });
    }
    void writeSecret(const QString& key, const QString& secret, QObject* context, Done done) override
    {
        later(context, done, [this, key, secret] {
            secrets.insert(key, secret);
            return Answer{Status::Done, {}, {}};
        });
    }
    void removeSecret(const QString& key, QObject* context, Done done) override
    {
        later(context, done, [this, key] {
            secrets.remove(key);
            return Answer{Status::Done, {}, {}};
        });
    }

private:
    // work runs when the timer fires, so map changes made between call and answer are seen; with
    // unavailable it does not run at all and the map stays unchanged. done is skipped when a
    // context was given and has been destroyed meanwhile, but always called for a null context.
    template <typename Work> void later(QObject* context, Done done, Work work)
    {
        ++calls;
        QPointer<QObject> guard(context);
        QTimer::singleShot(
            0, QCoreApplication::instance(), [this, guard, hasContext = context != nullptr, done, work] {
                const Answer answer =
                    unavailable ? Answer{Status::Unavailable, {}, "no keyring service"} : work();
                if (done && (!hasContext || guard))
                    done(answer);
            });
    }
};
