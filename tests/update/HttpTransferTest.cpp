/*
 * Tests FetchText and DownloadFile against a LocalHttpServer that serves files from a temporary
 * folder. The cases cover plain bodies, request headers, failing and slow servers, a proxy from
 * the environment, TLS trust, a size limit and progress reports. The server and its folder are set
 * up once for the whole suite, while each test gets its own empty local folder for downloads.
 * QuickOptions keeps the timeouts short so that failing cases end quickly.
 */
#include "update/HttpTransfer.h"

#include "support/TempFolder.h"
#include "update/FileTree.h"
#include "update/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Short limits so that the misbehaving servers are cut off in about a second.
HttpOptions QuickOptions()
{
    // Connecting gives up after 1 s, and a transfer gives up if it moves fewer than 1024 bytes in
    // an 800 ms window. noProxy "*" keeps an environment proxy out of the requests; the proxy test
    // clears it to use one.
    HttpOptions o;
    o.connectTimeout = std::chrono::milliseconds(1000);
    o.stallWindow = std::chrono::milliseconds(800);
    o.minBytesPerWindow = 1024;
    o.noProxy = "*";
    return o;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class HttpTransferTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        served_ = std::make_unique<TempFolder>();
        // The served files are a short version text with its CR LF, 100 KiB of one digit, and a
        // 300000-byte package whose bytes follow i*7 mod 251, so a lost or misplaced byte changes
        // the content.
        std::ofstream(served_->Path() / "version", std::ios::binary) << "5.6.0\r\n";
        std::ofstream(served_->Path() / "long", std::ios::binary) << std::string(100 * 1024, '7');
        std::string package;
        for (int i = 0; i < 300000; ++i)
            package.push_back(static_cast<char>(i * 7 % 251));
        std::ofstream(served_->Path() / "package.zip", std::ios::binary) << package;
        // The server starts only after the files are written and serves that folder.
        server_ = std::make_unique<LocalHttpServer>(served_->Path().string());
    }
    static void TearDownTestSuite()
    {
        server_.reset();
        served_.reset();
    }
    // Each test stops at once if the shared server is not running.
    void SetUp() override { ASSERT_TRUE(server_->Running()); }

    static Text Url(const std::string& path) { return Utf8ToText(server_->Url(path)); }

    static std::unique_ptr<TempFolder> served_;
    static std::unique_ptr<LocalHttpServer> server_;
    TempFolder local_;
};

std::unique_ptr<TempFolder> HttpTransferTest::served_;
std::unique_ptr<LocalHttpServer> HttpTransferTest::server_;

TEST_F(HttpTransferTest, FetchTextReturnsTheBodyAsItArrived)
{
    Text text;
    EXPECT_EQ(FetchText(Url("/version"), text, QuickOptions()), kTransferComplete);
    // The body comes back byte for byte, trailing CR LF included.
    EXPECT_EQ(text, u"5.6.0\r\n");
}

TEST_F(HttpTransferTest, RequestsCarryTheAgentAndBypassCaches)
{
    Text text;
    ASSERT_EQ(FetchText(Url("/echo"), text, QuickOptions()), kTransferComplete);
    const std::string headers = TextToUtf8(text);
    // The body of /echo is searched for the agent, Accept and no-cache headers the request
    // carried.
    EXPECT_NE(headers.find("User-Agent: IIC2.0/PC 5.5.0000"), std::string::npos) << headers;
    EXPECT_NE(headers.find("Accept: */*"), std::string::npos) << headers;
    EXPECT_NE(headers.find("Pragma: no-cache"), std::string::npos) << headers;
    EXPECT_NE(headers.find("Cache-Control: no-cache"), std::string::npos) << headers;
}

// Every way a server can fail, for both requests: nothing hangs past the
// stall window, the text stays empty, and no file (partial or not) is left.
TEST_F(HttpTransferTest, BadServersFailBothRequestsWithoutLeavingAnything)
{
    // UnusedPort supplies a port on which no server is listening.
    const std::string noServer = "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/version";
    const std::pair<const char*, std::string> cases[] = {
        {"no server", noServer},
        {"never answers", server_->Url("/silent")},
        {"a byte a second", server_->Url("/drip")},
        {"closes mid-body", server_->Url("/cut")},
        {"404 page", server_->Url("/status/404")},
        {"500 page", server_->Url("/status/500")},
        {"missing file", server_->Url("/no-such-file")},
        {"not http", "file:///etc/passwd"},
    };
    const fs::path target = local_.Path() / "temp" / "package.zip";
    fs::create_directories(target.parent_path());
    // The local folder, with its empty temp folder, is snapshotted first; after every case it must
    // be unchanged, so no partial file may remain.
    const auto before = FileTree(local_.Path());
    for (const auto& [what, url] : cases) {
        SCOPED_TRACE(what);
        Text text = u"stale";
        // On failure the stale text must be cleared, not kept.
        EXPECT_EQ(FetchText(Utf8ToText(url), text, QuickOptions()), kTransferFailed);
        EXPECT_EQ(text, u"");
        std::vector<int> progress;
        EXPECT_EQ(DownloadFile(Utf8ToText(url), Utf8ToText(target.string()),
                               [&](int v) { progress.push_back(v); }, QuickOptions()),
                  kTransferFailed);
        EXPECT_EQ(FileTree(local_.Path()), before);
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.front(), 0);
        // Progress starts at 0 and must not reach 100 for a failed download.
        EXPECT_NE(progress.back(), 100);
    }
}

TEST_F(HttpTransferTest, TheEnvironmentsProxyCarriesTheRequest)
{
    // The proxy variable points at the local server and no_proxy is unset for this test only; the
    // reply naming the full URL shows that the request went through the proxy.
    const ScopedEnv proxy("http_proxy", server_->Url("").c_str());
    const ScopedEnv noProxy("no_proxy", nullptr);
    HttpOptions o = QuickOptions();
    o.noProxy.clear();
    Text text;
    ASSERT_EQ(FetchText(u"http://update.invalid/kb/version", text, o), kTransferComplete);
    EXPECT_EQ(text, u"proxied http://update.invalid/kb/version");
}

TEST(HttpTransferTls, OnlyTrustedServersAreAnswered)
{
    TempFolder served;
    std::ofstream(served.Path() / "version", std::ios::binary) << "5.6.0";
    LocalHttpServer server(served.Path().string(), true);
    ASSERT_TRUE(server.Running());
    Text text;
    EXPECT_EQ(FetchText(Utf8ToText(server.Url("/version")), text, QuickOptions()), kTransferFailed);
    EXPECT_EQ(text, u"");

    HttpOptions trusting = QuickOptions();
    // The server's certificate is refused by default; once the test certificate is given in the
    // options, the same request succeeds.
    trusting.trustedCertificates = ORVA_UPDATE_TEST_CERT;
    EXPECT_EQ(FetchText(Utf8ToText(server.Url("/version")), text, trusting), kTransferComplete);
    EXPECT_EQ(text, u"5.6.0");
}

TEST_F(HttpTransferTest, FetchTextRefusesAnAnswerTooLongForAVersion)
{
    Text text;
    // A 100 KiB body is more than FetchText accepts for a version, so the fetch fails and leaves
    // the text empty.
    EXPECT_EQ(FetchText(Url("/long"), text, QuickOptions()), kTransferFailed);
    EXPECT_EQ(text, u"");
}

TEST_F(HttpTransferTest, DownloadReportsProgressUpTo100)
{
    struct Case {
        const char* what;
        std::string path;
        bool lengthKnown;
    };
    const Case cases[] = {
        {"with a content length", "/package.zip", true},
        {"without a content length", "/nolength/package.zip", false},
    };
    const std::string expected = ReadAll(served_->Path() / "package.zip");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = local_.Path() / "package.zip";
        // An older file at the target must be replaced, and afterwards only the finished file may
        // be left in the folder.
        std::ofstream(target) << "an older download";
        std::vector<int> progress;
        ASSERT_EQ(DownloadFile(Url(c.path), Utf8ToText(target.string()), [&](int v) { progress.push_back(v); },
                               QuickOptions()),
                  kTransferComplete);
        EXPECT_EQ(ReadAll(target), expected);
        EXPECT_EQ(ListBelow(local_.Path()), std::set<std::string>{"package.zip"});

        ASSERT_GE(progress.size(), 5u);
        // Both cases start with the steps 0, 2, 8 and 10 before any of the body is counted.
        EXPECT_EQ(std::vector<int>(progress.begin(), progress.begin() + 4), (std::vector<int>{0, 2, 8, 10}));
        EXPECT_EQ(progress.back(), 100);
        if (c.lengthKnown) {
            EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
            EXPECT_GT(progress.size(), 10u); // steps between 10 and 100
        } else {
            // With no length there is no percentage, so kProgressUnknown is reported once before
            // the final 100.
            EXPECT_EQ(progress, (std::vector<int>{0, 2, 8, 10, kProgressUnknown, 100}));
        }
    }
}

TEST_F(HttpTransferTest, ALargeFileStopsAtTheSizeLimit)
{
    HttpOptions o = QuickOptions();
    // With a 100000-byte cap, the 300000-byte body is refused and nothing is left in the folder.
    o.maxFileBytes = 100000;
    const fs::path target = local_.Path() / "big";
    EXPECT_EQ(DownloadFile(Url("/big/300000"), Utf8ToText(target.string()), {}, o), kTransferFailed);
    EXPECT_TRUE(ListBelow(local_.Path()).empty());
}

} // namespace
