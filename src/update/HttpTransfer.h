#pragma once

#include "base/Text.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

// Requests to the update server over libcurl: a version text and a package
// file. Every request sends the same user agent, asks for any content type and
// bypasses caches on the way; TLS peers are verified; the proxy comes from the
// environment (http_proxy, https_proxy, no_proxy), as desktop tools do.
//
// No server can hold the caller: connecting is bounded, a transfer that
// delivers almost nothing for a whole stall window is aborted, and the abort
// flag (set when the program closes) stops a transfer within a few tens of
// milliseconds, a stop request on the task's token at once.

struct HttpOptions {
    std::chrono::milliseconds connectTimeout{15000};
    // Every window of this length, counted from the start of the request,
    // must bring at least minBytesPerWindow bytes (headers or body), so that
    // a silent server and one dripping a byte a second are both cut off.
    std::chrono::milliseconds stallWindow{30000};
    uint64_t minBytesPerWindow = 1024;
    // A package larger than this is refused rather than filling the disk.
    uint64_t maxFileBytes = uint64_t{2} << 30;
    // Hosts that bypass the environment's proxy ("*" for all); empty keeps
    // the environment's no_proxy.
    std::string noProxy;
    // A file of certificates trusted instead of the system's; empty keeps the
    // system's store.
    std::string trustedCertificates;
    // Set by whoever ends the program; the transfer in progress stops.
    const std::atomic<bool>* abort = nullptr;
    // The worker task's stop token: a stop request ends the transfer at once,
    // as the abort flag does, without waiting for the next poll.
    std::stop_token stop;
};

// Results of FetchText and DownloadFile.
inline constexpr int kTransferComplete = 1;
inline constexpr int kTransferNoSession = 0; // the HTTP library could not start
inline constexpr int kTransferFailed = -1;   // no answer, error status, broken off, stalled, disk error
inline constexpr int kTransferAborted = -2;  // the abort flag was set

inline constexpr const char* kUserAgent = "IIC2.0/PC 5.5.0000";
inline constexpr size_t kTransferPiece = 10240;
// A version text is a few characters; a longer body is not one.
inline constexpr size_t kMaxFetchedTextBytes = 64 * 1024;

// Reads the whole body at `url` as UTF-8 into `text` (emptied on failure).
// An HTTP error status (400 and above) is a failure, so an error page is never
// taken for a version text.
int FetchText(const Text& url, Text& text, const HttpOptions& options = {});

// Progress of a download: 0 at the start, 2 when the request is set up, 8
// when the server answered, 10 once the content length is known, then 10 +
// 90 x received / length as pieces arrive, and 100 when the file is complete.
// Without a content length kProgressUnknown follows 10 once (the transfer
// runs, its share is unknown) and 100 ends it. Each value is reported once,
// in that order, on the calling thread.
inline constexpr int kProgressUnknown = -1;
using ProgressFn = std::function<void(int value)>;

// Downloads `url` into the file `path`. The body goes to "<path>.part" as it
// arrives, in pieces of at most kTransferPiece bytes, and is renamed to `path`
// only when the whole body arrived with a success status; any failure removes
// the partial file, so `path` exists afterwards only as a complete download.
// An old file at `path` is deleted first.
int DownloadFile(const Text& url, const Text& path, const ProgressFn& progress, const HttpOptions& options = {});
