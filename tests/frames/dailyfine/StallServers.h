#pragma once
// Services that keep the caller waiting, on 127.0.0.1: one that accepts a connection
// and never answers, and one that holds every request until the test lets it go.

#include <httplib.h>

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace lookuptest {

// Listens and never accepts: the kernel completes the connection, nobody reads or answers.
class TSilentServer
{
public:
    TSilentServer()
    {
        FFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(FFd, 16);
        socklen_t len = sizeof addr;
        ::getsockname(FFd, reinterpret_cast<sockaddr *>(&addr), &len);
        FPort = ntohs(addr.sin_port);
    }
    ~TSilentServer() { ::close(FFd); }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(FPort); }

private:
    int FFd = -1;
    int FPort = 0;
};

// Answers the key-rate page (rate 12,00 on the asked day) and the court service, each
// request only once Open() was called.
class TGateServer
{
public:
    TGateServer()
    {
        FServer.Get("/hd_base/keyrate/", [this](const httplib::Request &req, httplib::Response &res) {
            Hold();
            const std::string day = req.get_param_value("UniDbQuery.From");
            res.set_content("<table><tr><td>" + day + "</td><td>12,00</td></tr></table>", "text/html; charset=utf-8");
            ++answered;
        });
        FServer.Post("/api/v1/suggest", [this](const httplib::Request &, httplib::Response &res) {
            Hold();
            res.set_content(R"({"status":"ok","data":[{"name":"Поздний суд","address":"Москва",)"
                            R"("parent":{"name":"Поздний районный суд","address":"Москва"}}]})",
                            "application/json; charset=utf-8");
            ++answered;
        });
        FPort = FServer.bind_to_any_port("127.0.0.1");
        FThread = std::thread([this] { FServer.listen_after_bind(); });
        while (!FServer.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TGateServer()
    {
        Open();
        FServer.stop();
        FThread.join();
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(FPort); }
    void Open()
    {
        {
            std::lock_guard lock(FMutex);
            FOpen = true;
        }
        FChanged.notify_all();
    }

    std::atomic<int> waiting{0};  // requests held now
    std::atomic<int> answered{0}; // requests answered

private:
    void Hold()
    {
        ++waiting;
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [this] { return FOpen; });
        --waiting;
    }

    httplib::Server FServer;
    int FPort = 0;
    std::thread FThread;
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FOpen = false;
};

} // namespace lookuptest
