/*
 * Checks that Trace formats its message and sends exactly one line, prefixed with the program and
 * area names, to the sink, and does so only while tracing is enabled.
 */
#include "base/Trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_lines;

void Capture(std::string_view line)
{
    g_lines.emplace_back(line);
}

TEST(Trace, WritesOneLineOnlyWhenEnabled)
{
    g_lines.clear();
    SetTraceSinkForTest(&Capture);
    SetTraceEnabledForTest(false);
    Trace("store", "cannot open %s", "a.db");
    EXPECT_TRUE(g_lines.empty());

    SetTraceEnabledForTest(true);
    Trace("store", "cannot open %s: %d", "a.db", 14);
    // The sink and the switch are reset before the checks, so a failing check cannot leave them
    // set.
    SetTraceSinkForTest(nullptr);
    SetTraceEnabledForTest(false);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], "orva87: store: cannot open a.db: 14");
}

} // namespace
