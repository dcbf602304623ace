#include "support/Subprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;

std::string ProbePath()
{
    return std::string(ORVA_PASTE_PROBE);
}

// On a real X display: the text arrives in the focused field through the
// clipboard and Ctrl+V, no key stays down, and the clipboard is empty again.
TEST(PasteOnX, TextArrivesAndNoKeyStaysDown)
{
    Subprocess display("/usr/bin/Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    ASSERT_TRUE(display.WaitForOutput("\n", 5s)) << "Xvfb did not start";
    const std::string name = ":" + display.Output().substr(0, display.Output().find('\n'));

    const std::string text = "Grüße <&> \"quoted\" 配置";
    Subprocess probe(ProbePath(), {text}, {"DISPLAY=" + name});
    ASSERT_TRUE(probe.Started());
    EXPECT_EQ(probe.Wait(20s), 0) << probe.Output();
    const std::string& out = probe.Output();
    EXPECT_NE(out.find("result=0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("text=" + text + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("held=0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("clipboard=\n"), std::string::npos) << out;
    EXPECT_NE(out.find("busy=0\n"), std::string::npos) << out;
}

} // namespace
