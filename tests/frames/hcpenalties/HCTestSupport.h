#pragma once
// A local calculation service for the tests: records the request bodies and answers
// as the test tells it.

#include <QByteArray>
#include <QString>

#include <httplib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace hctest {

struct TAnswer
{
    int status = 200;
    std::string body = R"({"total_debt_amount": 1000.5, "total_penalty": 20.25})";
    int delayMs = 0;
};

class TPenaltyServer
{
public:
    // Called for each request with its body; the default answers FAnswer.
    std::function<TAnswer(const std::string &body)> answer;

    TPenaltyServer()
    {
        svr.Post("/api/v1/", [this](const httplib::Request &req, httplib::Response &res) {
            TAnswer a;
            {
                std::lock_guard<std::mutex> lock(mutex);
                bodies.push_back(req.body);
                contentTypes.push_back(req.get_header_value("Content-Type"));
                clientPorts.push_back(req.remote_port);
                a = answer ? answer(req.body) : fixed;
            }
            if (a.delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(a.delayMs));
            res.status = a.status;
            res.set_content(a.body, "application/json");
        });
        // a client that keeps its connection may use it for every request
        svr.set_keep_alive_max_count(1000000);
        svr.set_tcp_nodelay(true);
        port = svr.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { svr.listen_after_bind(); });
        while (!svr.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TPenaltyServer()
    {
        svr.stop();
        thread.join();
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
    std::vector<std::string> Bodies()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return bodies;
    }
    // How many connections the requests so far came on.
    std::size_t Connections()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::set<int>(clientPorts.begin(), clientPorts.end()).size();
    }

    TAnswer fixed;
    httplib::Server svr;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    std::vector<std::string> bodies;
    std::vector<std::string> contentTypes;
    std::vector<int> clientPorts; // the client's port per request: one per connection
};

} // namespace hctest
