#pragma once

#include <string_view>

// Diagnostics for the few failures that are otherwise dropped: a device that
// could not be opened, a database that could not be opened or deleted, a file
// that could not be read, an HTTP status, a refused archive entry. The product
// writes no log file; with ORVA87_TRACE=1 in the environment each call writes
// one line to standard error, otherwise nothing. Safe from any thread.
//
// Trace("profile database", "cannot open %s: %s", path, reason) prints
// "orva87: profile database: cannot open ...". The format is printf's, with
// UTF-8 strings.
bool TraceEnabled();

void Trace(std::string_view subsystem, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Tests turn tracing on or off and capture the lines instead of reading
// standard error; nullptr restores standard error.
using TraceSink = void (*)(std::string_view line);
void SetTraceEnabledForTest(bool enabled);
void SetTraceSinkForTest(TraceSink sink);
