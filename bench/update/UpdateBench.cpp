// Figures of the update path: the download rate from a local server next to
// the rate of plain disk writes in the same pieces, the extraction rate of a
// 100 MB package, and how far the peak memory rises over idle during each
// (the file is written as it arrives and inflated piece by piece, so it must
// stay flat). Prints one line per figure.
#include "update/HttpTransfer.h"
#include "update/ZipExtract.h"

#include <unzip.h>
#include <zip.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// 1 << 20 is 1,048,576 bytes, so the sizes and MB/s figures below are in mebibytes.
constexpr uint64_t kMiB = 1 << 20;
constexpr uint64_t kDownloadBytes = 200 * kMiB;
constexpr int kPackageFiles = 20;
constexpr uint64_t kPackageFileBytes = 5 * kMiB; // 100 MB unpacked

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Returns the number after a /proc/self/status line that starts with field (in kB), or -1 if no
// line matches. rfind(field, 0) == 0 is a prefix test, and strtol skips the spaces after the
// colon, so "VmRSS:   5120 kB" gives 5120.
long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    return -1;
}

// Resets the peak resident size to the current one, so the next peak belongs
// to the work that follows.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Serves one file to every connection with sendfile, so the server side
// costs no copies and the figure is the client's.
class FileServer {
public:
    explicit FileServer(const fs::path& file) : file_(file)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is left at zero so the kernel picks a free one, which getsockname then reads
        // back into address.
        socklen_t size = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(listener_, 4);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        // The thread starts only after port_ is set, and Serve loops until accept4 fails.
        thread_ = std::thread([this] { Serve(); });
    }
    // Shutting the listener down makes the accept4 that Serve is blocked in fail, so the thread
    // returns and join can finish.
    ~FileServer()
    {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/package.zip"; }

    // The network alone: the same request read in the download's piece size
    // and dropped. Returns the bytes received (headers included).
    uint64_t ReadAll() const
    {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port_));
        if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return 0;
        const std::string request = "GET /package.zip HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        ::write(s, request.data(), request.size());
        char piece[kTransferPiece];
        uint64_t total = 0;
        ssize_t n = 0;
        // Reads until the server closes the connection after the body, so the total is the reply
        // header plus the whole file.
        while ((n = ::read(s, piece, sizeof piece)) > 0)
            total += static_cast<uint64_t>(n);
        ::close(s);
        return total;
    }

private:
    void Serve()
    {
        for (;;) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                return;
            char request[4096];
            ssize_t got = 0;
            std::string head;
            // Reads until the blank line that ends the request header, or until the client closes.
            // The request itself is not inspected, so every path gets the same file.
            while (head.find("\r\n\r\n") == std::string::npos && (got = ::read(client, request, sizeof request)) > 0)
                head.append(request, static_cast<size_t>(got));
            const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat st {};
            ::fstat(fd, &st);
            // Connection: close lets the client take the end of the connection as the end of the
            // body, which matches the close after sendfile.
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(st.st_size)
                                      + "\r\nConnection: close\r\n\r\n";
            ::write(client, reply.data(), reply.size());
            off_t offset = 0;
            // sendfile advances offset by what it sent, and one call may send less than asked. It
            // therefore repeats until the whole file is out or a call returns 0 or fails.
            while (offset < st.st_size && ::sendfile(client, fd, &offset, static_cast<size_t>(st.st_size - offset)) > 0) {
            }
            ::close(fd);
            ::close(client);
        }
    }

    fs::path file_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// Data of a few repeating words and stray bytes; deflates about 6:1.
void FillPackageData(std::vector<char>& buffer, uint32_t& seed)
{
    static const char* const kWords[] = {"keyboard ", "lighting ", "profile ", "macro ", "0x1F ", "\x7f\x45\x4c",
                                         "layout ",   "firmware ", "\x00\x00\x00\x01", "update "};
    size_t at = 0;
    while (at < buffer.size()) {
        // A linear congruential step. seed is passed by reference so each buffer and each package
        // file continues the sequence instead of repeating the first megabyte.
        seed = seed * 1664525u + 1013904223u;
        const char* word = kWords[(seed >> 16) % 10];
        // The entry at index 8 begins with a zero byte, so strlen would give 0 for it; its length
        // is set to 4 instead.
        const size_t length = (seed >> 16) % 10 == 8 ? 4 : std::strlen(word);
        for (size_t i = 0; i < length && at < buffer.size(); ++i)
            buffer[at++] = word[i];
        // When bits 8 to 10 of the seed are all zero, about one word in eight, a byte from the
        // seed's top bits follows the word.
        if (((seed >> 8) & 7) == 0 && at < buffer.size())
            buffer[at++] = static_cast<char>(seed >> 24);
    }
}

bool BuildPackage(const fs::path& path)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    // A 1 MiB buffer written five times gives each 5 MiB entry.
    std::vector<char> buffer(kMiB);
    uint32_t seed = 12345;
    for (int f = 0; f < kPackageFiles; ++f) {
        zip_fileinfo info{};
        const std::string name = "bin/part-" + std::to_string(f) + ".dat";
        // Deflate at level 6. The last argument, 0, writes no Zip64 fields, which entries of 5 MiB
        // do not need.
        zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0);
        for (uint64_t written = 0; written < kPackageFileBytes; written += buffer.size()) {
            FillPackageData(buffer, seed);
            zipWriteInFileInZip(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        }
        zipCloseFileInZip(zip);
    }
    return zipClose(zip, nullptr) == ZIP_OK;
}

// The library alone: every entry inflated into a discarded buffer.
uint64_t InflateOnly(const fs::path& path)
{
    unzFile zip = unzOpen64(path.c_str());
    uint64_t total = 0;
    char buffer[16384];
    // unzGoToNextFile returns a value other than UNZ_OK after the last entry, which ends the loop.
    for (int step = unzGoToFirstFile(zip); step == UNZ_OK; step = unzGoToNextFile(zip)) {
        unzOpenCurrentFile(zip);
        int n = 0;
        // unzReadCurrentFile returns the bytes inflated, 0 at the end of the entry and a negative
        // code on error, so the count is in uncompressed bytes.
        while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            total += static_cast<uint64_t>(n);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return total;
}

void PrintRate(const char* what, uint64_t bytes, double seconds)
{
    // Megabytes here are MiB: 200 MiB in 0.50 s prints 400.0 MB/s.
    std::printf("%-44s %8.1f MB/s  (%llu MB in %.2f s)\n", what, static_cast<double>(bytes) / kMiB / seconds,
                static_cast<unsigned long long>(bytes / kMiB), seconds);
}

void PrintPeak(const char* what, long idleKiB)
{
    // VmHWM is the peak resident size since the last ResetPeak. With idle at 20480 kB and a peak
    // of 22528 kB, the rise printed is 2.00 MB.
    const long peak = StatusKiB("VmHWM:");
    std::printf("%-44s %8.2f MB   (idle %.1f MB, peak %.1f MB)\n", what, (peak - idleKiB) / 1024.0, idleKiB / 1024.0,
                peak / 1024.0);
}

} // namespace

int main()
{
    // The server thread writes to connections the client may drop.
    std::signal(SIGPIPE, SIG_IGN);
    std::string pattern = (fs::temp_directory_path() / "orva-update-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return 1;
    const fs::path folder = pattern;

    // The served file: random bytes, as a compressed package looks.
    const fs::path served = folder / "served.zip";
    {
        std::ofstream out(served, std::ios::binary);
        std::vector<char> piece(kMiB);
        uint32_t seed = 99;
        // The file is 200 pieces of 1 MiB, and each byte is the top eight bits of the next seed,
        // so the bytes look random.
        for (uint64_t done = 0; done < kDownloadBytes; done += piece.size()) {
            for (char& c : piece) {
                seed = seed * 1664525u + 1013904223u;
                c = static_cast<char>(seed >> 24);
            }
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        }
    }

    // Disk alone: the same bytes copied in the download's piece size.
    {
        // The timing includes opening and closing both files.
        const auto start = Clock::now();
        const int in = ::open(served.c_str(), O_RDONLY);
        const int out = ::open((folder / "copy.zip").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        char piece[kTransferPiece];
        ssize_t n = 0;
        while ((n = ::read(in, piece, sizeof piece)) > 0)
            ::write(out, piece, static_cast<size_t>(n));
        ::close(in);
        ::close(out);
        // The rate uses kDownloadBytes rather than a counted total, since the copy reads the whole
        // served file.
        PrintRate("disk copy in 10240-byte pieces", kDownloadBytes, Seconds(start));
        fs::remove(folder / "copy.zip");
    }

    {
        FileServer server(served);
        HttpOptions options;
        options.noProxy = "*";
        const Text url = Utf8ToText(server.Url());
        const Text target = Utf8ToText((folder / "download.zip").string());
        // One warm-up request so that the library's one-time set-up is idle memory.
        Text ignored;
        FetchText(Utf8ToText(server.Url()), ignored, options);
        {
            const auto start = Clock::now();
            const uint64_t bytes = server.ReadAll();
            PrintRate("loopback read alone (no HTTP library, no file)", bytes, Seconds(start));
        }
        // Idle is measured after the warm-up and the loopback read, so what they allocated counts
        // as idle and not as part of the download.
        const long idle = StatusKiB("VmRSS:");
        ResetPeak();
        int steps = 0;
        const auto start = Clock::now();
        // The callback only counts how often progress is reported; the count is printed below.
        const int result = DownloadFile(url, target, [&](int) { ++steps; }, options);
        const double seconds = Seconds(start);
        // A transfer that reports success but leaves a file of another size is also treated as a
        // failure.
        if (result != kTransferComplete || fs::file_size(folder / "download.zip") != kDownloadBytes) {
            std::printf("download failed: %d\n", result);
            return 1;
        }
        PrintRate("download from 127.0.0.1", kDownloadBytes, seconds);
        PrintPeak("peak memory over idle during the download", idle);
        std::printf("%-44s %8d\n", "progress values reported", steps);
        fs::remove(folder / "download.zip");
    }
    fs::remove(served);

    const fs::path package = folder / "package.zip";
    if (!BuildPackage(package))
        return 1;
    {
        const auto start = Clock::now();
        const uint64_t bytes = InflateOnly(package);
        PrintRate("inflating alone (minizip, no files)", bytes, Seconds(start));
    }
    {
        const fs::path temp = folder / "temp";
        fs::create_directories(temp);
        const long idle = StatusKiB("VmRSS:");
        ResetPeak();
        ExtractStats stats;
        const auto start = Clock::now();
        // The extraction writes into temp, passed with a trailing slash as a folder prefix; stats
        // collects the counts checked below.
        const bool opened = ExtractZip(Utf8ToText(package.string()), Utf8ToText(temp.string() + "/"), {}, &stats);
        const double seconds = Seconds(start);
        // stats.written has to equal kPackageFiles, the 20 entries BuildPackage wrote.
        if (!opened || stats.written != kPackageFiles) {
            std::printf("extraction failed\n");
            return 1;
        }
        std::printf("%-44s %8.1f MB\n", "package size (compressed)", fs::file_size(package) / double(kMiB));
        // The rate is taken over the unpacked size, 20 × 5 MiB = 100 MiB, not over the compressed
        // file.
        PrintRate("extraction of the package (unpacked bytes)", kPackageFiles * kPackageFileBytes, seconds);
        PrintPeak("peak memory over idle during extraction", idle);
    }
    std::error_code error;
    // The error_code overload keeps a failed cleanup from throwing at exit.
    fs::remove_all(folder, error);
    return 0;
}
