/*
 * Keeps an in-memory record of reports in time order under one mutex, and can also write each
 * report as a formatted line to a file when it is added. Add stamps, stores and mirrors a report
 * in one locked step. Entries and EntriesOf return copies, so callers can keep them while more
 * reports are added.
 */
#include "device/EmulatorReportLog.h"

#include <cinttypes>
#include <cstdio>

namespace {

const char* DirectionWord(ReportDirection direction)
{
    switch (direction) {
    case ReportDirection::FeatureSet:
        return "set";
    case ReportDirection::FeatureGet:
        return "get";
    case ReportDirection::Output:
        return "out";
    case ReportDirection::Input:
        return "in";
    }
    // Reached only for a value outside the four enumerators.
    return "?";
}

} // namespace

EmulatorReportLog::EmulatorReportLog() : start_(std::chrono::steady_clock::now()) {}

void EmulatorReportLog::Add(const std::string& keyboard, ReportDirection direction, bool failed,
                            std::span<const uint8_t> bytes)
{
    std::lock_guard lock(mutex_);
    // Timestamps are taken under the lock so that they rise with the order.
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    LoggedReport report{std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count(),
                        keyboard, direction, failed, std::vector<uint8_t>(bytes.begin(), bytes.end())};
    if (file_.is_open())
        file_ << FormatLine(report) << '\n' << std::flush;
    entries_.push_back(std::move(report));
}

std::vector<LoggedReport> EmulatorReportLog::Entries() const
{
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<LoggedReport> EmulatorReportLog::EntriesOf(const std::string& keyboard) const
{
    std::lock_guard lock(mutex_);
    std::vector<LoggedReport> selected;
    for (const LoggedReport& report : entries_)
        if (report.keyboard == keyboard)
            selected.push_back(report);
    return selected;
}

void EmulatorReportLog::Clear()
{
    std::lock_guard lock(mutex_);
    // Only the memory copy is cleared. Lines already mirrored stay in the file, and start_ is
    // kept, so later times continue from the same origin.
    entries_.clear();
}

bool EmulatorReportLog::MirrorTo(const std::string& path)
{
    std::lock_guard lock(mutex_);
    file_.close();
    // clear resets the stream's error flags, so a failed earlier open does not spoil this one.
    file_.clear();
    file_.open(path, std::ios::out | std::ios::trunc);
    return file_.is_open();
}

std::string EmulatorReportLog::FormatLine(const LoggedReport& report)
{
    char time[32];
    // timeUs splits into whole milliseconds and three zero-padded digits: 12345 prints as 12.345
    // and 7 as 0.7 with padding, that is 0.007.
    std::snprintf(time, sizeof time, "%" PRId64 ".%03" PRId64, report.timeUs / 1000, report.timeUs % 1000);
    std::string line = time;
    line += ' ';
    line += DirectionWord(report.direction);
    if (report.failed)
        line += "-failed";
    line += ':';
    line += report.keyboard;
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Each byte becomes a space and two uppercase hex digits, high nibble first: 0x0A gives " 0A".
    for (uint8_t b : report.bytes) {
        line += ' ';
        line += kHex[b >> 4];
        line += kHex[b & 0x0F];
    }
    return line;
}
