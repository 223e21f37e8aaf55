// One running program per user and display: the first start listens on a local socket named
// after both; a later start on the same display asks it to bring its window to the front, hands
// it the pictures it was given to open, and ends.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace visagist {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // serverName: a socket name or a full path; DefaultServerName() for the program.
    explicit SingleInstance(QString serverName, QObject* parent = nullptr);

    // True when this process is the first and now listens. False when another instance
    // answered: it has been asked to come to the front and to open the files (absolute paths),
    // and this process should end.
    bool Claim(const QStringList& files = {});

    // "visagist-<user>-<display>" in the user's runtime folder (else the temporary folder).
    static QString DefaultServerName();

signals:
    // A later start asked this instance to bring its window to the front.
    void ActivationRequested();
    // A later start was given a picture to open.
    void OpenRequested(const QString& path);

private:
    bool AskRunningInstance(const QStringList& files);

    QString serverName_;
    QLocalServer* server_ = nullptr;
};

} // namespace visagist
