/*
 * Writes diagnostic lines, prefixed with "orva87: " and a subsystem name, to stderr or to a sink
 * set for tests, but only while tracing is on. The on or off state is read from ORVA87_TRACE on
 * first use and cached in g_enabled; the test setters replace the cached flag and the sink.
 */
#include "base/Trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// -1 unknown (read the environment on first use), 0 off, 1 on.
std::atomic<int> g_enabled{-1};
std::atomic<TraceSink> g_sink{nullptr};

} // namespace

bool TraceEnabled()
{
    int enabled = g_enabled.load(std::memory_order_relaxed);
    if (enabled < 0) {
        const char* value = std::getenv("ORVA87_TRACE");
        // Any non-empty value except "0" turns tracing on; two threads racing here read the same
        // environment and store the same result.
        enabled = value && *value && std::strcmp(value, "0") != 0 ? 1 : 0;
        g_enabled.store(enabled, std::memory_order_relaxed);
    }
    return enabled == 1;
}

void Trace(std::string_view subsystem, const char* format, ...)
{
    if (!TraceEnabled())
        return;
    char message[1024];
    va_list args;
    va_start(args, format);
    // A message longer than 1023 bytes is cut short.
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    std::string line = "orva87: ";
    line.append(subsystem);
    line += ": ";
    line += message;
    if (TraceSink sink = g_sink.load()) {
        // The sink gets the line without a trailing newline.
        sink(line);
        return;
    }
    line += '\n';
    // One write per line, so lines of several threads never interleave.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void SetTraceEnabledForTest(bool enabled)
{
    // Storing 0 or 1 means the environment is never read afterwards.
    g_enabled.store(enabled ? 1 : 0);
}

void SetTraceSinkForTest(TraceSink sink)
{
    g_sink.store(sink);
}
