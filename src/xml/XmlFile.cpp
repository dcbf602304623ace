#include "xml/XmlFile.h"

#include "base/Format.h"
#include "base/RegularFile.h"

#include "xml/XmlCharsets.h"
#include "xml/XmlDocFlags.h"
#include "xml/XmlElementIndex.h"
#include "xml/XmlMarkup.h"
#include "xml/XmlTextCodec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

// The mark and the declaration are looked for in this much of the file.
constexpr size_t kHeadBytes = 1024;

void ReportFileError(XmlReport& report, int error)
{
    std::string message = strerror(error);
    message = message.substr(0, message.find_first_of("\r\n"));
    report.Add("file_error", {"msg", Utf8ToText(message), "n", error, std::nullopt});
}

void ReportLength(XmlReport& report, std::string_view word, TextView encoding, size_t length)
{
    report.Add(word, {"encoding", Text(encoding), "length", static_cast<int64_t>(length), std::nullopt});
}

void ReportRefusal(XmlReport& report, FileRefusal refusal, int error)
{
    if (refusal == FileRefusal::Unreadable || refusal == FileRefusal::Missing) {
        ReportFileError(report, error ? error : (refusal == FileRefusal::Missing ? ENOENT : EIO));
        return;
    }
    report.Add("file_error", {"msg", Utf8ToText(DescribeFileRefusal(refusal)), "n", 0, std::nullopt});
}

// Opens the file to be written: only a regular file (or a new one) is
// written, and the open never waits, so a FIFO, a device or a folder given as
// the path is refused at once instead of blocking or filling a device.
// -1 with the refusal reported.
int OpenForWriting(const std::string& path, XmlReport& report)
{
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        ReportRefusal(report, FileRefusal::NotRegular, 0);
        return -1;
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        ReportFileError(report, errno);
        return -1;
    }
    // The path may have been replaced between the check and the open.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        ReportRefusal(report, FileRefusal::NotRegular, 0);
        return -1;
    }
    if (ftruncate(fd, 0) != 0) {
        const int error = errno;
        close(fd);
        ReportFileError(report, error);
        return -1;
    }
    return fd;
}

bool WriteWhole(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

struct Mark {
    std::string_view bytes;
    const char16_t* encoding;
    uint32_t flag;
};

// UTF-32 marks come before UTF-16 ones: FF FE 00 00 also begins with FF FE.
constexpr Mark kMarks[] = {
    {"\xEF\xBB\xBF", u"UTF-8", kXmlUtf8Bom},
    {std::string_view("\xFF\xFE\x00\x00", 4), u"UTF-32LE", 0},
    {std::string_view("\x00\x00\xFE\xFF", 4), u"UTF-32BE", 0},
    {"\xFF\xFE", u"UTF-16LE", kXmlUtf16Le},
    {"\xFE\xFF", u"UTF-16BE", kXmlUtf16Be},
};

const Mark* FindMark(std::string_view data)
{
    for (const Mark& mark : kMarks) {
        if (data.substr(0, mark.bytes.size()) == mark.bytes)
            return &mark;
    }
    return nullptr;
}

// Drops every character unit that is all zero bytes; returns how many.
size_t RemoveZeroUnits(std::string& data, size_t unit)
{
    if (data.find('\0') == std::string::npos)
        return 0;
    if (unit == 1) {
        const size_t before = data.size();
        data.erase(std::remove(data.begin(), data.end(), '\0'), data.end());
        return before - data.size();
    }
    size_t kept = 0;
    const size_t whole = data.size() - data.size() % unit;
    for (size_t i = 0; i < whole; i += unit) {
        bool zero = true;
        for (size_t k = 0; k < unit; ++k)
            zero = zero && data[i + k] == '\0';
        if (!zero) {
            std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(i), unit, data.begin() + static_cast<std::ptrdiff_t>(kept));
            kept += unit;
        }
    }
    const size_t removed = (whole - kept) / unit;
    data.erase(kept, whole - kept);
    return removed;
}

} // namespace

bool ReadXmlFile(TextView path, uint32_t ansiCodePage, Text& text, uint32_t& byteOrderFlags,
                 XmlReport& report)
{
    text.clear();
    byteOrderFlags = 0;
    std::string data;
    errno = 0;
    if (const FileRefusal refusal = ReadRegularFile(TextToUtf8(path), kXmlMaxFileBytes, data);
        refusal != FileRefusal::None) {
        ReportRefusal(report, refusal, errno);
        return false;
    }

    Text encoding;
    if (const Mark* mark = FindMark(data.substr(0, kHeadBytes))) {
        encoding = mark->encoding;
        byteOrderFlags = mark->flag;
        data.erase(0, mark->bytes.size());
        report.Add("bom");
    } else {
        const size_t head = std::min(data.size(), kHeadBytes);
        encoding = FindDeclaredEncoding(Utf8ToText(std::string_view(data).substr(0, head)));
    }
    uint32_t codePage = encoding.empty() ? 0 : ResolveCodePage(encoding, ansiCodePage);
    const size_t unit = UnitSizeOfCodePage(codePage);
    // Markup without a declaration is taken as UTF-8 only when its bytes are
    // UTF-8: a file saved in the ANSI code page also begins with '<', and
    // decoding it as UTF-8 would turn every accented or CJK character into
    // U+FFFD.
    const bool detect = unit == 1 && encoding.empty();
    if (detect && IsUtf8(data)) {
        encoding = u"UTF-8";
        codePage = codepage::kUtf8;
    }
    if (codePage == 0) {
        codePage = ansiCodePage;
        encoding = FormatText(u"CP%u", ansiCodePage);
    }
    ReportLength(report, "read", encoding, data.size());
    if (detect)
        report.Add("utf8_detection");

    if (const size_t removed = RemoveZeroUnits(data, unit))
        report.Add("nulls_removed", {"", {}, "count", static_cast<int64_t>(removed), std::nullopt});
    if (codePage == codepage::kUtf16Be || codePage == codepage::kUtf32Be)
        report.Add("endian_swap");

    bool truncated = false;
    text = DecodeBytes(data, codePage, ansiCodePage, truncated);
    if (truncated)
        report.Add("truncation_error", {"encoding", encoding, "", 0, std::nullopt});
    ReportLength(report, "converted_to", encoding, text.size());
    return true;
}

bool WriteXmlFile(TextView path, TextView text, uint32_t ansiCodePage, uint32_t byteOrderFlags,
                  XmlReport& report)
{
    const int fd = OpenForWriting(TextToUtf8(path), report);
    if (fd < 0)
        return false;
    std::string bytes;
    Text encoding;
    for (const Mark& mark : kMarks) {
        if (mark.flag & byteOrderFlags) {
            bytes = mark.bytes;
            encoding = mark.encoding;
            break;
        }
    }
    if (encoding.empty() && !text.empty())
        encoding = FindDeclaredEncoding(text.substr(0, kHeadBytes));
    if (encoding.empty())
        encoding = u"UTF-8";

    const uint32_t codePage = ResolveCodePage(encoding, ansiCodePage);
    bool lossy = false;
    if (text.empty()) {
        bytes.clear();  // an empty document writes nothing, not even a mark
    } else {
        std::string encoded = EncodeText(text, codePage, ansiCodePage, lossy);
        if (bytes.empty())
            bytes = std::move(encoded);
        else
            bytes += encoded;
    }
    if (UnitSizeOfCodePage(codePage) != 2) {
        ReportLength(report, "converted_from", encoding, bytes.size());
        if (lossy)
            report.Add("conversion_loss");
    }
    const bool written = WriteWhole(fd, bytes);
    const int writeError = errno;
    const bool closed = close(fd) == 0;
    if (!written || !closed) {
        ReportFileError(report, written ? errno : writeError);
        return false;
    }
    ReportLength(report, "write", encoding, bytes.size());
    return true;
}
