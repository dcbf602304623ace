#include "platform/StandInPortal.h"
#include "support/SimulatorRun.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <future>
#include <optional>

namespace {

// What the desktop's services saw, read after their thread has ended.
struct Seen {
    std::vector<QString> calls;
    std::vector<StandInPortal::KeyEvent> keys;
    std::vector<StandInNotifications::Note> notes;
};

// The stand-in services answer on a thread of their own while the test's
// thread waits for the program.
class DesktopServices final : public QThread {
public:
    explicit DesktopServices(bool withPortal) : withPortal_(withPortal)
    {
        start();
        ready_.get_future().wait();
    }
    Seen Stop()
    {
        quit();
        wait();
        return seen_;
    }

private:
    void run() override
    {
        std::optional<StandInPortal> portal;
        if (withPortal_)
            portal.emplace();
        StandInNotifications notifications;
        ready_.set_value();
        exec();
        if (portal) {
            seen_.calls = portal->calls;
            seen_.keys = portal->keys;
        }
        seen_.notes = notifications.notes;
    }

    const bool withPortal_;
    std::promise<void> ready_;
    Seen seen_;
};

// A "type a text" key made in the key page, then the keyboard's request for
// it. The portal answers over the bus in its own time, which the script
// lets pass before it ends the program.
std::string PasteScript(SimulatorRun& sim)
{
    return "idle\n"
           "key 64 6 right\n"
           "menu 614\n"
           "dialog edit 42 Hi!\n"
           "dialog click 44\n"
           "idle\n"
           "request legacy 1\n"
           "wait 2000\n"
           "dump " + sim.Path("after.txt") + "\n"
           "quit\n";
}

TEST(PortalSimulator, TypeATextKeyTypesThroughThePortal)
{
    SimulatorRun sim;
    DesktopServices services(true);
    ASSERT_EQ(sim.Run(PasteScript(sim)), 0) << sim.Output();
    const Seen seen = services.Stop();
    EXPECT_EQ(seen.calls, (std::vector<QString>{"CreateSession", "SelectDevices", "Start"})) << sim.Output();
    EXPECT_EQ(seen.keys, (std::vector<StandInPortal::KeyEvent>{{'H', 1}, {'H', 0}, {'i', 1}, {'i', 0}, {'!', 1}, {'!', 0}}));
    EXPECT_TRUE(seen.notes.empty());
}

TEST(PortalSimulator, WithoutAPortalOneNotificationTellsAndNoBoxOpens)
{
    SimulatorRun sim;
    DesktopServices services(false);
    SimulatorOptions options;
    options.locale = "zh_CN.UTF-8";
    ASSERT_EQ(sim.Run(PasteScript(sim), options), 0) << sim.Output();
    const Seen seen = services.Stop();
    ASSERT_EQ(seen.notes.size(), 1u) << sim.Output();
    EXPECT_EQ(seen.notes[0].summary, QStringLiteral("粘贴文字"));
    EXPECT_TRUE(seen.notes[0].body.contains(QStringLiteral("剪贴板"))) << seen.notes[0].body.toStdString();
    EXPECT_EQ(seen.notes[0].appName, QStringLiteral("org.orva87.Keyboard"));
    const std::string after = sim.Read("after.txt");
    EXPECT_EQ(after.find("MessageBox"), std::string::npos) << after;
}

} // namespace
