#include "ui/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <pwd.h>
#include <unistd.h>

namespace visagist {

namespace {

constexpr int ConnectMilliseconds = 1000;
// One request a line: "raise", then "open " and a UTF-8 path for each file.
const QByteArray RaiseMessage = "raise\n";
const QByteArray kOpenPrefix = "open ";

QString UserName() {
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(::getuid());
}

} // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {}

// The display the window appears on: a start on another display (another seat, a remote X
// session, a nested Wayland compositor) opens its own window. Only characters safe in a file name.
static QString DisplayName() {
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty()) display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) display = QStringLiteral("none");
    QString safe;
    for (const QChar c : display)
        safe += (c.isLetterOrNumber() || c == QLatin1Char('.')) ? c : QLatin1Char('_');
    return safe;
}

QString SingleInstance::DefaultServerName() {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::tempPath();
    return folder + QStringLiteral("/visagist-") + UserName() + QLatin1Char('-') + DisplayName();
}

bool SingleInstance::AskRunningInstance(const QStringList& files) {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(ConnectMilliseconds)) return false;
    QByteArray request = RaiseMessage;
    for (const QString& file : files)
        if (!file.contains(QLatin1Char('\n'))) request += kOpenPrefix + file.toUtf8() + '\n';
    socket.write(request);
    socket.waitForBytesWritten(ConnectMilliseconds);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::Claim(const QStringList& files) {
    if (AskRunningInstance(files)) return false;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(serverName_)) {
        // Two starts at once: the other one may have won meanwhile.
        if (AskRunningInstance(files)) {
            delete server_;
            server_ = nullptr;
            return false;
        }
        // Nobody answers: the socket was left behind by a program that ended abnormally.
        QLocalServer::removeServer(serverName_);
        if (!server_->listen(serverName_)) return true; // run alone rather than not at all
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                while (client->canReadLine()) {
                    const QByteArray line = client->readLine();
                    if (line == RaiseMessage)
                        emit ActivationRequested();
                    else if (line.startsWith(kOpenPrefix) && line.endsWith('\n'))
                        emit OpenRequested(QString::fromUtf8(
                            line.mid(kOpenPrefix.size(), line.size() - kOpenPrefix.size() - 1)));
                }
            });
        }
    });
    return true;
}

} // namespace visagist
