/*
 * Performs HTTP(S) requests through the libcurl loaded at run time. A Transfer owns one easy
 * handle inside its own multi handle and drives it in a polling loop that also watches the abort
 * flag, the stop token and a minimum-throughput window. The response body goes to a BodySink,
 * which Open announces once before any piece arrives. FetchText collects the body in memory with
 * TextSink. DownloadFile writes it through FileSink to a ".part" file that replaces the target
 * only on success, reporting progress through ProgressReporter.
 */
#include "update/HttpTransfer.h"

#include "base/Trace.h"
#include "update/CurlLibrary.h"


#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Poll interval of the transfer loop: the latency of the abort flag and the
// resolution of the stall window.
constexpr auto kPollInterval = std::chrono::milliseconds(25);

// What the transfer loop hands the body to.
class BodySink {
public:
    virtual ~BodySink() = default;
    // The server answered with a success status; `length` is its content
    // length, or -1 when it sent none. False stops the transfer.
    virtual bool Opened(int64_t length) = 0;
    // False stops the transfer.
    virtual bool Piece(const char* data, size_t size) = 0;
};

// NoSession means libcurl is unavailable or its handles could not be made or joined; Aborted means
// the abort flag or stop token fired; Failed covers every other failure.
enum class Outcome { Complete, NoSession, Failed, Aborted };

class Transfer {
public:
    // options and sink are kept by reference and must outlive the Transfer. Without a loaded
    // library both handles stay null and HasSession is false.
    Transfer(const std::string& url, const HttpOptions& options, BodySink& sink)
        : url_(url), options_(options), sink_(sink)
    {
        if (!curl_)
            return;
        easy_ = curl_->easyInit();
        multi_ = curl_->multiInit();
    }
    ~Transfer()
    {
        // The easy handle leaves the multi handle before either is cleaned up. The header list is
        // freed last, since curl uses it without copying while the easy handle lives.
        if (multi_ && easy_ && added_)
            curl_->multiRemoveHandle(multi_, easy_);
        if (easy_)
            curl_->easyCleanup(easy_);
        if (multi_)
            curl_->multiCleanup(multi_);
        if (headers_)
            curl_->slistFreeAll(headers_);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    bool HasSession() const { return easy_ != nullptr && multi_ != nullptr; }

    Outcome Run()
    {
        if (!HasSession())
            return Outcome::NoSession;
        Configure();
        if (curl_->multiAddHandle(multi_, easy_) != CURLM_OK)
            return Outcome::NoSession;
        added_ = true;

        // A stop request wakes the poll below, so the loop sees it at once.
        const std::stop_callback wakeOnStop(options_.stop, [this] { curl_->multiWakeup(multi_); });
        // The stop callback stays registered until Run returns, and it runs at once if a stop was
        // already requested. windowStart opens the first stall window.
        Clock::time_point windowStart = Clock::now();
        int running = 1;
        for (;;) {
            if (curl_->multiPerform(multi_, &running) != CURLM_OK)
                return Outcome::Failed;
            // running counts the transfers still active; 0 means curl has finished, whether or not
            // it succeeded, and the result is read after the loop.
            if (running == 0)
                break;
            if ((options_.abort && options_.abort->load()) || options_.stop.stop_requested()) {
                Trace("update", "%s: aborted", url_.c_str());
                return Outcome::Aborted;
            }
            const Clock::time_point now = Clock::now();
            // Each full stallWindow must move at least minBytesPerWindow bytes, headers included.
            // With a 30 s window and a 1024-byte minimum, 500 bytes in one window fail the
            // transfer, while 2000 bytes start a fresh window with the count at zero.
            if (now - windowStart >= options_.stallWindow) {
                if (windowBytes_ < options_.minBytesPerWindow) {
                    Trace("update", "%s: stalled (%llu bytes in %lld ms)", url_.c_str(),
                          static_cast<unsigned long long>(windowBytes_),
                          static_cast<long long>(options_.stallWindow.count()));
                    return Outcome::Failed;
                }
                windowStart = now;
                windowBytes_ = 0;
            }
            const auto untilWindowEnd =
                std::chrono::duration_cast<std::chrono::milliseconds>(windowStart + options_.stallWindow - now);
            // The poll sleeps until the window ends, but at most kPollInterval and at least 1 ms:
            // with 10 ms left it waits 10 ms, and with 200 ms left it waits 25 ms.
            const auto wait = std::clamp(untilWindowEnd, std::chrono::milliseconds(1),
                                         std::chrono::milliseconds(kPollInterval));
            curl_->multiPoll(multi_, nullptr, 0, static_cast<int>(wait.count()), nullptr);
        }

        CURLcode code = CURLE_OK;
        int left = 0;
        // Every message is drained, and the last DONE result becomes the transfer's result.
        while (CURLMsg* message = curl_->multiInfoRead(multi_, &left))
            if (message->msg == CURLMSG_DONE)
                code = message->data.result;
        if (code == CURLE_OK && !opened_) {
            // An empty body never reached the write callback.
            if (!Open())
                return Outcome::Failed;
        }
        if (code != CURLE_OK) {
            long status = 0;
            curl_->easyGetinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
            // CURLE_HTTP_RETURNED_ERROR comes from CURLOPT_FAILONERROR, set in Configure, for
            // statuses of 400 and up. A sink refusal is not traced again here, since each sink
            // traces its own reason before refusing.
            if (code == CURLE_HTTP_RETURNED_ERROR)
                Trace("update", "%s: HTTP status %ld", url_.c_str(), status);
            else if (!sinkRefused_)
                Trace("update", "%s: %s", url_.c_str(), error_[0] ? error_ : curl_->easyStrerror(code));
            return Outcome::Failed;
        }
        return Outcome::Complete;
    }

private:
    void Configure()
    {
        // curl copies string options, so these strings need not outlive the calls. The header list
        // and the error buffer are not copied, which is why both are members of this object.
        curl_->easySetopt(easy_, CURLOPT_URL, url_.c_str());
        curl_->easySetopt(easy_, CURLOPT_USERAGENT, kUserAgent);
        headers_ = curl_->slistAppend(headers_, "Accept: */*");
        headers_ = curl_->slistAppend(headers_, "Cache-Control: no-cache");
        headers_ = curl_->slistAppend(headers_, "Pragma: no-cache");
        curl_->easySetopt(easy_, CURLOPT_HTTPHEADER, headers_);
        // Only http and https are allowed, for the first request and for redirects alike, with at
        // most 8 redirects.
        curl_->easySetopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_->easySetopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_->easySetopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
        curl_->easySetopt(easy_, CURLOPT_MAXREDIRS, 8L);
        // Peer verification together with VERIFYHOST 2 requires a valid certificate whose name
        // matches the host.
        curl_->easySetopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_->easySetopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_->easySetopt(easy_, CURLOPT_FAILONERROR, 1L);
        curl_->easySetopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_->easySetopt(easy_, CURLOPT_BUFFERSIZE, static_cast<long>(kTransferPiece));
        curl_->easySetopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count()));
        // A body larger than maxFileBytes makes curl fail the transfer.
        curl_->easySetopt(easy_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxFileBytes));
        if (!options_.noProxy.empty())
            curl_->easySetopt(easy_, CURLOPT_NOPROXY, options_.noProxy.c_str());
        if (!options_.trustedCertificates.empty())
            curl_->easySetopt(easy_, CURLOPT_CAINFO, options_.trustedCertificates.c_str());
        // curl writes its detailed failure text into error_, which Run prefers over the generic
        // text for the code.
        curl_->easySetopt(easy_, CURLOPT_ERRORBUFFER, error_);
        curl_->easySetopt(easy_, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
        curl_->easySetopt(easy_, CURLOPT_HEADERDATA, this);
        curl_->easySetopt(easy_, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
        curl_->easySetopt(easy_, CURLOPT_WRITEDATA, this);
    }

    bool Open()
    {
        // opened_ is set first, so the sink is announced at most once, even when it refuses.
        opened_ = true;
        curl_off_t length = -1;
        // curl also reports -1 when the server sent no length.
        if (curl_->easyGetinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
            length = -1;
        if (!sink_.Opened(length)) {
            sinkRefused_ = true;
            return false;
        }
        return true;
    }

    static size_t OnHeader(char*, size_t size, size_t count, void* self)
    {
        // Header bytes count as traffic for the stall window.
        static_cast<Transfer*>(self)->windowBytes_ += size * count;
        return size * count;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* self)
    {
        auto* t = static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        t->windowBytes_ += bytes;
        // Returning anything other than bytes makes curl stop with a write error, which Run turns
        // into Failed without a second trace.
        if (!t->opened_ && !t->Open())
            return 0;
        if (!t->sink_.Piece(data, bytes)) {
            t->sinkRefused_ = true;
            return 0;
        }
        return bytes;
    }

    std::string url_;
    const HttpOptions& options_;
    BodySink& sink_;
    // This is set as the object is built, before the constructor body that tests it.
    const CurlLibrary* curl_ = Curl();
    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    curl_slist* headers_ = nullptr;
    bool added_ = false;
    bool opened_ = false;
    bool sinkRefused_ = false;
    // The count of bytes seen since the current stall window began.
    uint64_t windowBytes_ = 0;
    char error_[CURL_ERROR_SIZE] = {};
};

class TextSink : public BodySink {
public:
    explicit TextSink(const std::string& url) : url_(url) {}
    bool Opened(int64_t) override { return true; }
    bool Piece(const char* data, size_t size) override
    {
        // A piece that would take the body past kMaxFetchedTextBytes is refused whole rather than
        // cut, so the body never exceeds the limit.
        if (body_.size() + size > kMaxFetchedTextBytes) {
            Trace("update", "%s: answer longer than %zu bytes", url_.c_str(), kMaxFetchedTextBytes);
            return false;
        }
        body_.append(data, size);
        return true;
    }
    const std::string& Body() const { return body_; }

private:
    // A reference to the caller's URL string, which must outlive the sink.
    const std::string& url_;
    std::string body_;
};

// Reports each progress value once, in order.
class ProgressReporter {
public:
    explicit ProgressReporter(const ProgressFn& fn) : fn_(fn) {}
    void Report(int value)
    {
        // Only a value equal to the previous report is dropped; a value can come back after a
        // different one.
        if (value == last_)
            return;
        last_ = value;
        if (fn_)
            fn_(value);
    }

private:
    const ProgressFn& fn_;
    // No value from 0 to 100 equals this, so the first such report always passes.
    int last_ = -1000;
};

class FileSink : public BodySink {
public:
    FileSink(const std::string& partPath, ProgressReporter& progress) : partPath_(partPath), progress_(progress) {}
    ~FileSink() override { Close(); }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    bool Opened(int64_t length) override
    {
        // The values 8 and then 10 mark the start of the response. For a length of 0 or less no
        // share can be computed, so the unknown value follows.
        progress_.Report(8);
        length_ = length;
        progress_.Report(10);
        if (length_ <= 0)
            progress_.Report(kProgressUnknown);
        // O_TRUNC empties a leftover file, O_NOFOLLOW refuses a symbolic link as the last path
        // component, and O_CLOEXEC keeps the descriptor out of child processes.
        fd_ = ::open(partPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd_ < 0) {
            Trace("update", "cannot create %s: %s", partPath_.c_str(), std::strerror(errno));
            return false;
        }
        return true;
    }

    bool Piece(const char* data, size_t size) override
    {
        // write may take fewer bytes than asked, so the loop writes the rest. It retries on EINTR
        // and treats a return of 0 as a failure.
        while (size > 0) {
            const ssize_t n = ::write(fd_, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                Trace("update", "cannot write %s: %s", partPath_.c_str(), std::strerror(errno));
                return false;
            }
            data += n;
            size -= static_cast<size_t>(n);
            received_ += static_cast<uint64_t>(n);
        }
        if (length_ > 0) {
            // Counted in bytes rather than pieces, so that short reads cannot
            // push the value past 100.
            const uint64_t share = std::min<uint64_t>(received_, static_cast<uint64_t>(length_));
            // Bytes past the announced length are capped. For a 2000-byte body, 1000 bytes
            // received give 10 + 90 * 1000 / 2000 = 55, and all 2000 give 100.
            progress_.Report(10 + static_cast<int>(90 * share / static_cast<uint64_t>(length_)));
        }
        return true;
    }

    bool Close()
    {
        // After the first call fd_ is -1, so a second call, such as the destructor's, does nothing
        // and returns true.
        if (fd_ < 0)
            return true;
        const bool ok = ::close(fd_) == 0;
        fd_ = -1;
        return ok;
    }

private:
    std::string partPath_;
    ProgressReporter& progress_;
    int fd_ = -1;
    int64_t length_ = -1;
    uint64_t received_ = 0;
};

} // namespace

int FetchText(const Text& url, Text& text, const HttpOptions& options)
{
    // The text is cleared first, so it is empty after any failure.
    text.clear();
    const std::string address = TextToUtf8(url);
    TextSink sink(address);
    Transfer transfer(address, options, sink);
    switch (transfer.Run()) {
    case Outcome::Complete:
        text = Utf8ToText(sink.Body());
        return kTransferComplete;
    case Outcome::NoSession:
        return kTransferNoSession;
    case Outcome::Failed:
    // FetchText reports an abort as a plain failure.
    case Outcome::Aborted:
        break;
    }
    return kTransferFailed;
}

int DownloadFile(const Text& url, const Text& path, const ProgressFn& progress, const HttpOptions& options)
{
    ProgressReporter reporter(progress);
    // A full download reports 0, 2, 8 and 10, then 10 to 100 by bytes (or kProgressUnknown), and a
    // final 100 once the file is in place.
    reporter.Report(0);
    const std::string address = TextToUtf8(url);
    const std::string target = TextToUtf8(path);
    const std::string part = target + ".part";
    ::unlink(target.c_str());
    ::unlink(part.c_str());

    // The target and any leftover ".part" file were removed above, so after a failure neither the
    // old file nor a partial one remains.
    Outcome outcome = Outcome::NoSession;
    bool closed = true;
    {
        // The scope destroys the Transfer and closes the file before the rename. The Transfer is
        // declared after the sink, so it is destroyed first and its callbacks can no longer reach
        // the sink.
        FileSink sink(part, reporter);
        Transfer transfer(address, options, sink);
        // Nothing has been written yet, since the ".part" file is only created once the server
        // answers.
        if (!transfer.HasSession())
            return kTransferNoSession;
        reporter.Report(2);
        outcome = transfer.Run();
        closed = sink.Close();
    }
    // Data can still fail to reach the disk at close, so a failing close turns a completed
    // transfer into a failure.
    if (outcome == Outcome::Complete && !closed) {
        Trace("update", "cannot write %s: %s", part.c_str(), std::strerror(errno));
        outcome = Outcome::Failed;
    }
    // rename replaces the target in one step, so the target path never holds a partial download.
    if (outcome == Outcome::Complete && ::rename(part.c_str(), target.c_str()) != 0) {
        Trace("update", "cannot rename %s: %s", part.c_str(), std::strerror(errno));
        outcome = Outcome::Failed;
    }
    // The ".part" file is removed on every failure path, including an abort.
    if (outcome != Outcome::Complete) {
        ::unlink(part.c_str());
        return outcome == Outcome::Aborted ? kTransferAborted
               : outcome == Outcome::NoSession ? kTransferNoSession
                                               : kTransferFailed;
    }
    reporter.Report(100);
    return kTransferComplete;
}
