#include "services/SingleInstance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tv {

namespace {

constexpr quint32 MaxMessageBytes = 64 * 1024;
constexpr int ReceiveTimeoutMs = 5000;
// How long requests are given out before the loop gets a turn to answer senders.
constexpr int DeliverySliceMs = 15;
constexpr int ListenBacklog = 1024;

QByteArray Int32Le(qint32 v)
{
    QByteArray b(4, '\0');
    const quint32 u = static_cast<quint32>(v);
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    return b;
}

quint32 UInt32Le(const QByteArray &b, int at)
{
    quint32 u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | static_cast<quint8>(b[at + i]);
    return u;
}

// A folder only this user can enter: made 0700 when missing; one that is there must
// be a real folder (not a link) of this user, and is closed to others if it was open.
bool PrivateFolder(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st
    {};
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    return (st.st_mode & 077) == 0 || ::chmod(p.constData(), 0700) == 0;
}

bool OwnedByMe(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() && fi.ownerId() == ::getuid();
}

} // namespace

TInstanceServer::TInstanceServer(QObject *parent) : QObject(parent) {}

TInstanceServer::~TInstanceServer()
{
    if (FServer)
        FServer->close();
}

QString TInstanceServer::DefaultSocketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)) {
        const QFileInfo fi(runtime);
        if (fi.isDir() && fi.ownerId() == ::getuid())
            return QDir::cleanPath(runtime) + QStringLiteral("/TarventoRidazu.sock");
    }
    // A folder of this user's own that nobody else can enter, never a shared path where
    // another user's socket or file could stand in the way: in the temporary folder, or
    // in the user's cache folder when another user holds that name there.
    const QString name = QStringLiteral("TarventoRidazu-%1").arg(::getuid());
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    for (const QString &base : {QDir::tempPath(), cache}) {
        if (base.isEmpty() || !QDir().mkpath(base))
            continue;
        const QString folder = QDir::cleanPath(base) + QLatin1Char('/') + name;
        if (PrivateFolder(folder))
            return folder + QStringLiteral("/TarventoRidazu.sock");
    }
    return QString(); // no private place: this instance takes no hand-offs
}

bool TInstanceServer::IsListening() const
{
    return FServer && FServer->isListening();
}

bool TInstanceServer::Listen(const QString &path)
{
    FPath = path.isEmpty() ? DefaultSocketPath() : path;
    if (!FServer) {
        FServer = new QLocalServer(this);
        // Only this user may connect.
        FServer->setSocketOptions(QLocalServer::UserAccessOption);
        // Senders of a flood wait in the queue of the system, not in a loop of retries.
        FServer->setListenBacklogSize(ListenBacklog);
        connect(FServer, &QLocalServer::newConnection, this, &TInstanceServer::OnNewConnection);
    }
    // Listening with restricted access replaces whatever file is there, so a live
    // socket is looked for first.
    if (QFileInfo::exists(FPath) || QFileInfo(FPath).isSymLink()) {
        QLocalSocket probe;
        probe.connectToServer(FPath);
        if (probe.waitForConnected(500))
            return false; // another instance of this user answers there
        QLocalServer::removeServer(FPath);
    }
    return FServer->listen(FPath);
}

void TInstanceServer::SetReceiverReady(bool ready)
{
    FReady = ready;
    ScheduleDelivery();
}

void TInstanceServer::ScheduleDelivery()
{
    // One delivery at a time; a slot still running (a question shown) gets the next batch afterwards.
    if (!FReady || FDeliveryScheduled || FDelivering)
        return;
    if (FPendingActivations == 0 && FPendingPaths.isEmpty() && FDroppedPaths == 0)
        return;
    FDeliveryScheduled = true;
    QTimer::singleShot(0, this, &TInstanceServer::Deliver);
}

void TInstanceServer::Deliver()
{
    FDeliveryScheduled = false;
    if (FDelivering)
        return;
    FDelivering = true;
    // What came while the slots ran is given out once they have returned. After a slice
    // the rest waits for the next turn of the loop, which answers the senders meanwhile.
    QElapsedTimer slice;
    slice.start();
    while (FReady && (FPendingActivations > 0 || !FPendingPaths.isEmpty() || FDroppedPaths > 0)) {
        if (slice.hasExpired(DeliverySliceMs))
            break;
        if (std::exchange(FPendingActivations, 0) > 0)
            emit activateRequested();
        if (!FPendingPaths.isEmpty()) {
            const QString path = FPendingPaths.takeFirst();
            FPendingSet.remove(path);
            emit openRequested(path);
            continue;
        }
        if (const int dropped = std::exchange(FDroppedPaths, 0); dropped > 0)
            emit pathsDropped(dropped);
    }
    FDelivering = false;
    ScheduleDelivery();
}

void TInstanceServer::OnNewConnection()
{
    while (QLocalSocket *socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // A sender that never finishes its message is dropped.
        QPointer<QLocalSocket> guard(socket);
        QTimer::singleShot(ReceiveTimeoutMs, this, [guard] {
            if (guard)
                guard->abort();
        });
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void TInstanceServer::OnReadyRead(QLocalSocket *socket)
{
    if (socket->property("tvAnswered").toBool())
        return;
    if (socket->bytesAvailable() < 8)
        return;
    const QByteArray head = socket->peek(8);
    const qint32 dataNumber = static_cast<qint32>(UInt32Le(head, 0));
    const quint32 size = UInt32Le(head, 4);

    qint32 answer = -1;
    bool accepted = false;
    QByteArray data;
    if (dataNumber == HandOffDataNumber && size <= MaxMessageBytes) {
        if (static_cast<quint64>(socket->bytesAvailable()) < 8 + static_cast<quint64>(size))
            return; // the rest is still coming
        socket->read(8);
        data = socket->read(size);
        accepted = true;
        answer = HandOffDataNumber;
    }
    socket->setProperty("tvAnswered", true);
    socket->write(Int32Le(answer));
    socket->flush();
    socket->disconnectFromServer();
    if (!accepted)
        return;

    // The text up to its terminating zero, split at the first "|" into command and path.
    const int zero = data.indexOf('\0');
    if (zero >= 0)
        data.truncate(zero);
    const QString text = QString::fromUtf8(data);
    const int bar = text.indexOf(QLatin1Char('|'));
    ++FPendingActivations;
    if (bar >= 0 && text.left(bar) == QLatin1String("/o")) {
        // The sender passes its argument unchecked: a path that names no calculation
        // file goes on as well, so that the window tells the user why it opens nothing.
        const QString path = text.mid(bar + 1);
        if (!path.isEmpty() && !FPendingSet.contains(path)) {
            if (FPendingPaths.size() < MaxPendingPaths) {
                FPendingPaths.append(path);
                FPendingSet.insert(path);
            } else {
                ++FDroppedPaths;
            }
        }
    }
    // Opened after the answer went out: the sender waits only a few seconds, and
    // opening a file may ask the user something.
    ScheduleDelivery();
}

QByteArray HandOffOpenText(const QString &path)
{
    QByteArray b = (QStringLiteral("/o|") + path).toUtf8();
    b.append('\0');
    return b;
}

int SendHandOff(const QString &socketPath, qint32 dataNumber, const QByteArray &data, int timeoutMs)
{
    // Never hand a path to a socket that another user put there.
    if (!OwnedByMe(socketPath))
        return NoHandOffAnswer;
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
        return NoHandOffAnswer;
    QByteArray msg = Int32Le(dataNumber);
    msg += Int32Le(static_cast<qint32>(data.size()));
    msg += data;
    socket.write(msg);
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            return NoHandOffAnswer;
    }
    while (socket.bytesAvailable() < 4) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return NoHandOffAnswer;
    }
    const QByteArray answer = socket.read(4);
    return static_cast<qint32>(UInt32Le(answer, 0));
}

bool SendToRunningInstance(const QString &fileArg, const QString &socketPath)
{
    if (fileArg.isEmpty())
        return false;
    const QString path = QFileInfo(fileArg).absoluteFilePath();
    const QString sock = socketPath.isEmpty() ? TInstanceServer::DefaultSocketPath() : socketPath;
    return SendHandOff(sock, TInstanceServer::HandOffDataNumber, HandOffOpenText(path)) ==
           TInstanceServer::HandOffDataNumber;
}
} // namespace tv
