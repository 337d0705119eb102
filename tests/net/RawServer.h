#pragma once
// A server on 127.0.0.1 that writes raw bytes, for answers no well-behaved server sends.

#include <QString>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <string>
#include <thread>

namespace tvtest {

// A hostile server on 127.0.0.1: its own thread writes to the socket as fast as the
// kernel takes it (or as slowly as the case asks), regardless of the client's pace.
class RawServer
{
public:
    using Handler = std::function<void(int fd, const std::atomic<bool> &stop)>;

    explicit RawServer(Handler handler) : FHandler(std::move(handler))
    {
        FListen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(FListen, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(FListen, 8);
        socklen_t len = sizeof addr;
        ::getsockname(FListen, reinterpret_cast<sockaddr *>(&addr), &len);
        port = ntohs(addr.sin_port);
        FThread = std::thread([this] {
            while (!FStop) {
                const int fd = ::accept(FListen, nullptr, nullptr);
                if (fd < 0)
                    return;
                timeval tv{0, 200000};
                ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
                ReadRequestHead(fd);
                if (!FStop)
                    FHandler(fd, FStop);
                ::close(fd);
            }
        });
    }
    ~RawServer()
    {
        FStop = true;
        ::shutdown(FListen, SHUT_RDWR);
        ::close(FListen);
        FThread.join();
    }
    QUrl Url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)); }

    // Sends until the client goes away or the test ends; a send time-out only retries.
    static bool Send(int fd, const std::string &data, const std::atomic<bool> &stop)
    {
        size_t done = 0;
        while (done < data.size() && !stop) {
            const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n > 0)
                done += size_t(n);
            else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            else
                return false;
        }
        return done == data.size();
    }

    int port = 0;

private:
    static void ReadRequestHead(int fd)
    {
        std::string head;
        char buf[4096];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            head.append(buf, size_t(n));
        }
    }

    Handler FHandler;
    int FListen = -1;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

} // namespace tvtest
