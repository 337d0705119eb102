#pragma once

// Local stand-ins for the key-rate page and the court look-up service, on
// 127.0.0.1 in threads of their own. The reply of each is chosen by the test.

#include <httplib.h>

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lookuptest {

// Row answers with one table row, Holiday with an empty table, Error500 with status 500, and Stall
// answers late.
enum class TRateReply {
    Row,
    Holiday,
    Error500,
    Stall
};

class TLookupServer
{
public:
    TLookupServer()
    {
        // Handlers run on httplib's worker threads, so the recorded values are written under the
        // mutex.
        svr.Get("/hd_base/keyrate/", [this](const httplib::Request &req, httplib::Response &res) {
            {
                std::lock_guard lock(mutex);
                lastFrom = req.get_param_value("UniDbQuery.From");
                lastTo = req.get_param_value("UniDbQuery.To");
                lastPosted = req.get_param_value("UniDbQuery.Posted");
                ++rateRequests;
            }
            // rateReply is atomic, so the test can switch the reply while requests are in flight.
            switch (rateReply.load()) {
            case TRateReply::Row:
                // Echoes the requested From date as the row's date, paired with rateCell.
                res.set_content("<html><table><tr><th>Дата</th><th>Ставка</th></tr>\n<tr>\n<td>" + lastFrom +
                                    "</td>\n<td>" + rateCell + "</td>\n</tr></table></html>",
                                "text/html; charset=utf-8");
                break;
            case TRateReply::Holiday:
                res.set_content("<html><table><tr><th>Дата</th><th>Ставка</th></tr></table></html>",
                                "text/html; charset=utf-8");
                break;
            case TRateReply::Error500:
                res.status = 500;
                // The 500 body still holds a parsable row with 9,99, which shows whether a client
                // ignores the status.
                res.set_content("<td>" + lastFrom + "</td><td>9,99</td>", "text/html");
                break;
            case TRateReply::Stall:
                // Sleep waits at most 100 × 50 ms = 5 s, less once stopping is set.
                Sleep();
                res.set_content("late", "text/plain");
                break;
            }
        });
        svr.Post("/api/v1/suggest", [this](const httplib::Request &req, httplib::Response &res) {
            {
                std::lock_guard lock(mutex);
                lastBody = req.body;
                bodies.push_back(req.body);
                lastAccept = req.get_header_value("Accept");
                lastContentType = req.get_header_value("Content-Type");
                lastAcceptCharset = req.get_header_value("Accept-Charset");
                ++courtRequests;
            }
            // A courtStatus of 0 stalls and then returns httplib's default response, with no
            // status or body set.
            if (courtStatus == 0) {
                Sleep();
                return;
            }
            res.status = courtStatus;
            res.set_content(courtReply, "application/json; charset=utf-8");
        });
        // Binds to a free port chosen on loopback; the chosen port is kept for Base().
        port = svr.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { svr.listen_after_bind(); });
        // Busy-waits until the listener is up, so no request can race the start.
        while (!svr.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        StartResetter();
    }

    ~TLookupServer()
    {
        // Must come before stop() so stalled handlers wake and the server thread can be joined.
        stopping = true;
        svr.stop();
        thread.join();
        ::shutdown(resetFd, SHUT_RDWR);
        ::close(resetFd);
        // The shutdown and close above make accept fail, which ends the reset thread's loop.
        resetThread.join();
    }

    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
    // A server that accepts and at once resets every connection.
    QString ResetBase() const { return QStringLiteral("http://127.0.0.1:%1").arg(resetPort); }

    httplib::Server svr;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    std::atomic<bool> stopping{false};

    std::atomic<TRateReply> rateReply{TRateReply::Row};
    std::string rateCell = "8,50";
    // Last query values seen; each request overwrites them.
    std::string lastFrom, lastTo, lastPosted;
    std::atomic<int> rateRequests{0};

    int courtStatus = 200; // 0: stall
    std::string courtReply;
    std::string lastBody, lastAccept, lastContentType, lastAcceptCharset;
    std::vector<std::string> bodies; // every court request's body, in order
    std::atomic<int> courtRequests{0};

private:
    // Naps in 50 ms steps so the destructor never waits the full stall.
    void Sleep()
    {
        for (int i = 0; i < 100 && !stopping; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    void StartResetter()
    {
        // Port 0 lets the kernel pick a free port; getsockname then reads it back.
        resetFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(resetFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(resetFd, 8);
        socklen_t len = sizeof addr;
        ::getsockname(resetFd, reinterpret_cast<sockaddr *>(&addr), &len);
        resetPort = ntohs(addr.sin_port);
        resetThread = std::thread([this] {
            for (;;) {
                // accept returns a negative value once the destructor shuts down and closes the
                // socket, ending the thread.
                const int c = ::accept(resetFd, nullptr, nullptr);
                if (c < 0)
                    return;
                linger l{1, 0}; // close with a reset
                ::setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
                ::close(c);
            }
        });
    }

    // Stays -1 until StartResetter runs from the constructor.
    int resetFd = -1;
    int resetPort = 0;
    std::thread resetThread;
};

} // namespace lookuptest
