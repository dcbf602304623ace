#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <span>
#include <string>
#include <vector>

enum class ReportDirection {
    FeatureSet, // feature report to the keyboard ("set")
    FeatureGet, // feature report from the keyboard, the reply bytes ("get")
    Output,     // output report to the keyboard, report id first ("out")
    Input,      // input report from the request interface ("in")
};

struct LoggedReport {
    int64_t timeUs = 0; // since the log was created
    std::string keyboard;
    ReportDirection direction = ReportDirection::FeatureSet;
    bool failed = false; // the transfer was attempted but did not go through
    std::vector<uint8_t> bytes;

    double TimeMs() const { return static_cast<double>(timeUs) / 1000.0; }
};

// Every report that reaches or leaves an emulated keyboard, in order, with a
// timestamp; optionally mirrored to a file, one line per report:
//   <time in ms> <direction>:<keyboard> <hex bytes>
//   12.345 set:legacy 07 FF FF 00 03 02 00 00 ...
// Directions are set, get, out and in, with "-failed" appended to a transfer
// that did not go through. Thread-safe.
class EmulatorReportLog {
public:
    EmulatorReportLog();

    void Add(const std::string& keyboard, ReportDirection direction, bool failed,
             std::span<const uint8_t> bytes);

    std::vector<LoggedReport> Entries() const;
    std::vector<LoggedReport> EntriesOf(const std::string& keyboard) const;
    void Clear();

    // Mirrors every later report to the file (truncated first); false when it
    // can't be opened.
    bool MirrorTo(const std::string& path);

    static std::string FormatLine(const LoggedReport& report);

private:
    mutable std::mutex mutex_;
    std::chrono::steady_clock::time_point start_;
    std::vector<LoggedReport> entries_;
    std::ofstream file_;
};
