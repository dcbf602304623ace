#include "support/SimulatorRun.h"
#include "support/Subprocess.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The stand-in desktop services in a process of their own; Seen() asks them
// what they saw and ends them.
class DesktopServices {
public:
    // confirmMs: how long the user takes to allow the portal's keyboard session.
    explicit DesktopServices(bool withPortal, int confirmMs = 0)
        : process_(ORVA_DESKTOP_STANDINS, {withPortal ? "portal" : "none", std::to_string(confirmMs)})
    {
        EXPECT_TRUE(process_.WaitForOutput("ready", 10s)) << process_.Output();
    }

    QStringList Seen()
    {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            "org.orva87.TestStandIns", "/report", "org.orva87.TestStandIns", "Report"));
        EXPECT_EQ(process_.Wait(10s), 0) << process_.Output();
        return reply.arguments().value(0).toStringList();
    }

private:
    Subprocess process_;
};

// A "type a text" key made in the key page, then the keyboard's request for
// it. The portal and the notification service answer over the bus in their
// own time: idle waits for them before the program ends.
std::string PasteScript(SimulatorRun& sim)
{
    return "idle\n"
           "key 64 6 right\n"
           "menu 614\n"
           "dialog edit 42 Hi!\n"
           "dialog click 44\n"
           "idle\n"
           "request legacy 1\n"
           "idle\n"
           "dump " + sim.Path("after.txt") + "\n"
           "quit\n";
}

TEST(PortalSimulator, TypeATextKeyTypesThroughThePortal)
{
    SimulatorRun sim;
    // Longer than the rest of the script takes, so that only idle's wait for
    // the desktop lets the text be typed before the program ends.
    DesktopServices services(true, 1500);
    ASSERT_EQ(sim.Run(PasteScript(sim)), 0) << sim.Output();
    EXPECT_EQ(services.Seen(), (QStringList{"call CreateSession", "call SelectDevices", "call Start", "key 72 1",
                                            "key 72 0", "key 105 1", "key 105 0", "key 33 1", "key 33 0"}))
        << sim.Output();
}

TEST(PortalSimulator, WithoutAPortalOneNotificationTellsAndNoBoxOpens)
{
    SimulatorRun sim;
    DesktopServices services(false);
    SimulatorOptions options;
    options.locale = "zh_CN.UTF-8";
    ASSERT_EQ(sim.Run(PasteScript(sim), options), 0) << sim.Output();
    const QStringList seen = services.Seen();
    ASSERT_EQ(seen.size(), 1) << seen.join('\n').toStdString() << sim.Output();
    EXPECT_TRUE(seen[0].startsWith("note org.orva87.Keyboard|org.orva87.Keyboard|粘贴文字|")) << seen[0].toStdString();
    EXPECT_TRUE(seen[0].contains("剪贴板")) << seen[0].toStdString();
    const std::string after = sim.Read("after.txt");
    EXPECT_EQ(after.find("MessageBox"), std::string::npos) << after;
}

} // namespace
