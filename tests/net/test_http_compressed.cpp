// Compressed replies: a gzip body is taken only when it is whole and, unpacked, within
// the request's size limit; anything else is an error, never a cut body.

#include "net/HttpClient.h"

#include "RawServer.h"

#include <zlib.h>

#include <string>

#include <gtest/gtest.h>

using namespace tv;
using tvtest::RawServer;

namespace {

std::string Gzip(const std::string &plain)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&z, uLong(plain.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.data()));
    z.avail_in = uInt(plain.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Answers with the bytes given, marked with the encoding given; Content-Length is
// their size, so the client sees a complete HTTP answer whatever the bytes hold.
class PackedServer
{
public:
    PackedServer(std::string bytes, std::string encoding = "gzip")
        : FServer([bytes = std::move(bytes), encoding = std::move(encoding)](int fd, const std::atomic<bool> &stop) {
              RawServer::Send(fd,
                              "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: " + encoding +
                                  "\r\nContent-Length: " + std::to_string(bytes.size()) +
                                  "\r\nConnection: close\r\n\r\n" + bytes,
                              stop);
          })
    {}
    QUrl Url() const { return FServer.Url(); }

private:
    RawServer FServer;
};

const std::string kJson = R"({"status":"ok","data":{"debts":[{"start":"01.01.2024","amount":"1 234,56"}]}})";

std::string Zlib(const std::string &plain)
{
    uLongf size = compressBound(uLong(plain.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(plain.data()),
                        uLong(plain.size()), 9),
              Z_OK);
    out.resize(size);
    return out;
}

TEST(HttpCompressedTest, WholePackedRepliesAreUnpacked)
{
    const std::string half = kJson.substr(0, 30);
    struct Case
    {
        std::string bytes, encoding, plain;
    };
    const Case cases[] = {
        {Gzip(kJson), "gzip", kJson},
        {Gzip(kJson), "X-GZIP", kJson},
        {Gzip(half) + Gzip(kJson.substr(30)), "gzip", kJson}, // two members
        {Zlib(kJson), "deflate", kJson},
        {kJson, "identity", kJson},
        {"", "gzip", ""},
    };
    for (const Case &c : cases) {
        PackedServer server(c.bytes, c.encoding);
        THttpClient client;
        const THttpResponse r = client.Get(server.Url());
        ASSERT_TRUE(r.transportOk) << c.encoding << ": " << r.errorText.toStdString();
        EXPECT_EQ(r.body.toStdString(), c.plain) << c.encoding;
    }
}

TEST(HttpCompressedTest, GzipReplyThatEndsEarlyOrIsDamagedIsAnError)
{
    // Long enough that half the packed bytes unpack to something.
    std::string plain;
    for (int i = 0; i < 2000; ++i)
        plain += R"({"start":"01.01.2024","amount":")" + std::to_string(i * 7919 % 100003) + R"("},)";
    const std::string packed = Gzip(plain);
    // Cut in the data, in the trailer, and damaged instead of cut.
    std::string damaged = packed;
    damaged[packed.size() / 2] = char(damaged[packed.size() / 2] ^ 0x55);
    for (const std::string &bytes : {packed.substr(0, packed.size() / 2), packed.substr(0, packed.size() - 8),
                                     packed.substr(0, packed.size() - 1), damaged, packed + "garbage"}) {
        const std::size_t keep = bytes.size();
        PackedServer server(bytes);
        THttpClient client;
        const THttpResponse r = client.Get(server.Url());
        EXPECT_FALSE(r.transportOk) << keep << ": " << r.body.size() << " bytes taken as the answer";
        EXPECT_TRUE(r.body.isEmpty()) << keep;
        EXPECT_FALSE(r.errorText.isEmpty()) << keep;
        // the server did answer: a damaged answer, not a missing connection
        EXPECT_TRUE(r.damaged) << keep;
        EXPECT_EQ(r.status, 200) << keep;
    }
}

TEST(HttpCompressedTest, GzipBombIsRefusedAtTheLimit)
{
    // 64 MiB of zeros pack into about 64 KiB.
    const std::string bomb = Gzip(std::string(64 * 1024 * 1024, '\0'));
    ASSERT_LT(bomb.size(), 256u * 1024);
    PackedServer server(bomb);
    THttpClient client;
    const THttpResponse r = client.Get(server.Url(), {}, 1024 * 1024);
    EXPECT_FALSE(r.transportOk);
    EXPECT_TRUE(r.tooLarge);
    EXPECT_FALSE(r.damaged);
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.errorText.contains(QStringLiteral("больше допустимого"))) << r.errorText.toStdString();
}

TEST(HttpCompressedTest, UnknownEncodingIsAnError)
{
    PackedServer server(std::string("\x1b\x03\x00", 3), "br");
    THttpClient client;
    const THttpResponse r = client.Get(server.Url());
    EXPECT_FALSE(r.transportOk);
    EXPECT_TRUE(r.damaged);
    EXPECT_TRUE(r.body.isEmpty());
}

} // namespace
