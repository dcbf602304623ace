#include "update/HttpTransfer.h"

#include "support/TempFolder.h"
#include "update/FileTree.h"
#include "update/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Closing the program sets the abort flag from the window's thread while the
// worker waits on a server that never answers; the worker returns long
// before any time-out would have ended the wait.
TEST(TransferAbort, TheFlagStopsATransferInProgress)
{
    TempFolder served;
    TempFolder local;
    LocalHttpServer server(served.Path().string());
    ASSERT_TRUE(server.Running());

    std::atomic<bool> abort{false};
    HttpOptions options;
    options.noProxy = "*";
    options.abort = &abort;
    // The defaults (15 s to connect, 30 s stall window) stay: only the flag
    // can end these transfers quickly.

    struct Case {
        const char* what;
        bool download;
    };
    for (const Case c : {Case{"version text", false}, Case{"package", true}}) {
        SCOPED_TRACE(c.what);
        abort = false;
        std::thread closer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            abort = true;
        });
        const auto start = std::chrono::steady_clock::now();
        int result = 0;
        if (c.download) {
            result = DownloadFile(Utf8ToText(server.Url("/drip")), Utf8ToText(local / "package.zip"), {}, options);
            EXPECT_EQ(result, kTransferAborted);
        } else {
            Text text;
            result = FetchText(Utf8ToText(server.Url("/silent")), text, options);
            EXPECT_EQ(result, kTransferFailed);
        }
        closer.join();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_TRUE(ListBelow(local.Path()).empty());
    }
}

} // namespace
