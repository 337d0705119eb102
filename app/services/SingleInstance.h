#pragma once
// Hand-off of a command-line file to an instance that is already running.
//
// A per-user local socket stands for the running instance's main window. The sender
// writes one message: a 32-bit data number, a 32-bit byte count and that many bytes
// (the text "/o|" + path in UTF-8 with a terminating zero), all little-endian. The
// receiver answers one 32-bit number: 33 when it took the message, -1 for any other
// data number. The sender waits a few seconds at most.

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <limits>

class QLocalServer;
class QLocalSocket;

namespace tv {

// The receiving side, used by the main window: answers per the protocol and emits
// the requests. Requests that arrive before the window is ready are kept and
// emitted by SetReceiverReady(), so nothing is opened into a half-built window.
//
// The files waiting to be opened are bounded: a flood of messages (while the window is
// not ready, or while a question of an earlier file is open) keeps MaxPendingPaths of
// them and counts the rest, which the window is told of (pathsDropped). A path already
// waiting is not kept twice. Every sender is answered as soon as its message is in,
// before anything is opened: requests are given out for a few milliseconds at a time,
// and the loop answers the senders between them. Those that come while a slot runs
// wait until it has returned, never inside it.
class TInstanceServer : public QObject
{
    Q_OBJECT
public:
    static constexpr qint32 HandOffDataNumber = 33;
    static constexpr int MaxPendingPaths = 256;

    explicit TInstanceServer(QObject *parent = nullptr);
    ~TInstanceServer() override;

    // Starts listening (the default socket of this user when path is empty). A stale
    // socket left by a crashed instance is replaced; a live one is left to its owner
    // and false is returned.
    bool Listen(const QString &path = QString());
    bool IsListening() const;
    QString SocketPath() const { return FPath; }

    // The window can take requests now: the kept ones are emitted (after the current
    // event), later ones as they come.
    void SetReceiverReady(bool ready = true);

    // $XDG_RUNTIME_DIR/TarventoRidazu.sock; without a runtime folder of this user,
    // TarventoRidazu.sock in a private folder (0700) TarventoRidazu-<uid> of this user,
    // made when missing, in the temporary folder or else in the user's cache folder.
    // Empty when there is no such place.
    static QString DefaultSocketPath();

signals:
    // Show and raise the window (every accepted message, with or without a path).
    void activateRequested();
    // Open this calculation file (every "/o" message with a path; the window says why
    // a path that names no calculation file opens nothing).
    void openRequested(const QString &path);
    // count paths were handed over but not kept: too many were waiting.
    void pathsDropped(int count);

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket *socket);
    void ScheduleDelivery();
    void Deliver();

    QLocalServer *FServer = nullptr;
    QString FPath;
    bool FReady = false;
    bool FDeliveryScheduled = false;
    bool FDelivering = false;
    int FPendingActivations = 0;
    QStringList FPendingPaths;
    QSet<QString> FPendingSet; // the same paths, to find one without comparing them all
    int FDroppedPaths = 0;
};

// No answer (no instance, a foreign or dead socket, time-out, broken reply).
inline constexpr int NoHandOffAnswer = std::numeric_limits<int>::min();

// Sends one message and returns the receiver's answer, or NoHandOffAnswer.
int SendHandOff(const QString &socketPath, qint32 dataNumber, const QByteArray &data, int timeoutMs = 3000);

// The text of an open request: "/o|" + path in UTF-8 with the terminating zero.
QByteArray HandOffOpenText(const QString &path);

// Hands fileArg to the running instance of this user. False when fileArg is empty,
// no instance answers, or it answers anything but 33. A relative path is made
// absolute first: the receiver runs in another working folder.
bool SendToRunningInstance(const QString &fileArg, const QString &socketPath = QString());
} // namespace tv
