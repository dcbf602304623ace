#include "update/HttpTransfer.h"

#include "support/TempFolder.h"
#include "update/FileTree.h"
#include "update/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <thread>

namespace {

// Closing the program stops the transfer the worker waits in, on a server
// that never answers: by the abort flag that the update page sets, or by the
// worker task's stop token. The worker returns long before any time-out would
// have ended the wait.
TEST(TransferAbort, TheFlagOrTheStopTokenStopsATransferInProgress)
{
    TempFolder served;
    TempFolder local;
    LocalHttpServer server(served.Path().string());
    ASSERT_TRUE(server.Running());

    struct Case {
        const char* what;
        bool download;
        bool byToken;
    };
    for (const Case c : {Case{"version text, flag", false, false}, Case{"package, flag", true, false},
                         Case{"version text, token", false, true}, Case{"package, token", true, true}}) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> abort{false};
        std::stop_source closing;
        HttpOptions options;
        options.noProxy = "*";
        if (c.byToken)
            options.stop = closing.get_token();
        else
            options.abort = &abort;
        // The defaults (15 s to connect, 30 s stall window) stay: only the
        // flag or the token can end these transfers quickly.
        std::thread closer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            abort = true;
            closing.request_stop();
        });
        const auto start = std::chrono::steady_clock::now();
        if (c.download) {
            EXPECT_EQ(DownloadFile(Utf8ToText(server.Url("/drip")), Utf8ToText(local / "package.zip"), {}, options),
                      kTransferAborted);
        } else {
            Text text;
            EXPECT_EQ(FetchText(Utf8ToText(server.Url("/silent")), text, options), kTransferFailed);
        }
        closer.join();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_TRUE(ListBelow(local.Path()).empty());
    }
}

} // namespace
