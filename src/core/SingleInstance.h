#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One catalogue window per start folder and user: two windows on one start folder would each write
// their settings over the other's when they close. The first start listens on a local socket named
// from the start folder (in the user's runtime folder, open to the user alone); a later start
// finds it, asks that window to come to the front, and ends. GUI thread only.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(const QString& startFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when no other instance runs on the start folder: this one answers later starts from now
    // on. False when one runs and was asked to come to the front (within timeoutMsec).
    bool Claim(int timeoutMsec = 2000);
    // The socket's full name for a start folder.
    static QString ServerName(const QString& startFolder);

signals:
    // A later start on the same folder wants the window in front.
    void activationRequested();

private:
    bool AskRunning(int timeoutMsec);

    QString m_name;
    QLocalServer* m_server = nullptr;
};
