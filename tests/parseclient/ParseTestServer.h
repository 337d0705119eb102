#pragma once
// A document-parse service on 127.0.0.1 for tests: checks the request like the real
// service (path, Bearer token, a "file" part with its file name) and answers with the
// reply of the scenario set before the request.

#include "../net/RawServer.h"

#include <httplib.h>

#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace tvtest {

inline const char *const kParseToken =
    "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiJ0ZXN0In0.c2lnbmF0dXJlLW9mLXRoZS10ZXN0LXRva2Vu";

// Replies of the service, in the shape it answers.
inline const char *const kReplyTwoDebts = R"({"status":"ok","data":{
  "organization":"ООО «УК Восток»","person":"Иванов Иван Иванович","period":"01.2024 - 02.2024",
  "address":"г. Москва, ул. Ленина, д. 1, кв. 2","startBalance":"1 000,50",
  "debts":[{"start":"01.01.2024","amount":"1 234,56","part":"1/2"},
           {"start":"01.02.2024","amount":2000.1,"part":"1/2"}],
  "payments":[{"payment_date":"15.01.2024","amount":"500"}]}})";
inline const char *const kReplyUnsupported =
    R"({"status":"error","message":"Cannot read the file","code":"unsupported_file"})";
inline const char *const kReplyEmpty =
    R"({"status":"ok","data":{"organization":"ООО «УК»","person":"","period":"","address":"","startBalance":0,"debts":[],"payments":[]}})";
inline const char *const kReplyCapitalOk = R"({"status":"OK","data":{"debts":[],"payments":[]}})";
inline const char *const kReplyNotJson = "<html><body>Bad Gateway</body></html>";
inline const char *const kReply401 = R"({"message":"Unauthenticated."})";

class ParseTestServer
{
public:
    enum Scenario {
        TwoDebts,
        Unsupported,
        Empty,
        CapitalOk,
        NotJson,
        Unauthorized,
        Stall,
        EchoToken,
        RedirectAway,
        Custom
    };

    ParseTestServer()
    {
        svr.Post("/api/v1/dashboard/parse", [this](const httplib::Request &req, httplib::Response &res) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++requests;
                auth = req.get_header_value("Authorization");
                hasFile = req.has_file("file");
                fileCount = req.files.size();
                if (hasFile) {
                    const auto f = req.get_file_value("file");
                    fileName = f.filename;
                    fileContent = f.content;
                }
            }
            if (auth != "Bearer " + Token()) {
                res.status = 401;
                res.set_content(kReply401, "application/json");
                return;
            }
            if (!hasFile) {
                res.status = 422;
                res.set_content(R"({"status":"error","message":"No file","code":"no_file"})", "application/json");
                return;
            }
            switch (scenario.load()) {
            case TwoDebts: res.set_content(kReplyTwoDebts, "application/json"); break;
            case Unsupported: res.set_content(kReplyUnsupported, "application/json"); break;
            case Empty: res.set_content(kReplyEmpty, "application/json"); break;
            case CapitalOk: res.set_content(kReplyCapitalOk, "application/json"); break;
            case NotJson:
                res.status = 502;
                res.set_content(kReplyNotJson, "text/html");
                break;
            case Unauthorized:
                res.status = 401;
                res.set_content(kReply401, "application/json");
                break;
            case Stall: {
                // Until the time is up or the server goes away.
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(stallMs.load());
                while (!stopping && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                res.set_content(kReplyEmpty, "application/json");
                break;
            }
            case RedirectAway:
                res.status = 307;
                res.set_header("Location", redirectTo);
                break;
            case Custom: {
                std::lock_guard<std::mutex> lock(mutex);
                res.set_content(customReply, "application/json");
                break;
            }
            case EchoToken:
                res.set_content(R"({"status":"error","message":"bad token )" + Token() + R"("})", "application/json");
                break;
            }
        });
        port = svr.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { svr.listen_after_bind(); });
        while (!svr.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ParseTestServer()
    {
        stopping = true;
        svr.stop();
        thread.join();
    }
    ParseTestServer(const ParseTestServer &) = delete;
    ParseTestServer &operator=(const ParseTestServer &) = delete;

    std::string Token()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return token;
    }

    // The base address of the service (the client appends the path).
    QString BaseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

    httplib::Server svr;
    int port = 0;
    std::thread thread;
    std::atomic<Scenario> scenario{TwoDebts};
    std::atomic<int> stallMs{1500}; // how long Stall keeps the answer back
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    int requests = 0;
    std::string auth, fileName, fileContent;
    std::string redirectTo;          // where RedirectAway sends the client
    std::string customReply;         // what Custom answers
    std::string token = kParseToken; // the token the service takes
    bool hasFile = false;
    std::size_t fileCount = 0;
};

// A service that answers 200 with a gzip body cut after its header: it did answer, and
// its answer is damaged.
class CutPackedReplyServer : public RawServer
{
public:
    CutPackedReplyServer()
        : RawServer([](int fd, const std::atomic<bool> &stop) {
              const std::string cut("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
              Send(fd,
                   "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\n"
                   "Content-Length: " +
                       std::to_string(cut.size()) + "\r\nConnection: close\r\n\r\n" + cut,
                   stop);
          })
    {}
    QString BaseUrl() const { return Url().toString(QUrl::RemovePath); }
};

} // namespace tvtest
