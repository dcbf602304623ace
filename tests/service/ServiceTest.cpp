/*
 * Drives the program's D-Bus control service end to end. A real window with its worker and
 * emulated keyboards runs on the UI thread, while each client request is made as a blocking call
 * from another thread and the UI thread keeps pumping events until the call is answered. Requests
 * go out over separate session-bus connections through Call, SetProperty and GetProperty, and a
 * ChangeRecorder collects PropertiesChanged signals so tests can wait for an announcement. Each
 * test starts the service with StartService before making any request, then checks the reply, the
 * emulated keyboard's state, the window's controls and the announcements together. The fixture
 * stops the window's worker before it destroys the service.
 */
#include "app/ControllerFixture.h"
#include "app/ProgramControl.h"
#include "lighting/LightSettings.h"
#include "lighting/LightingIds.h"
#include "profiles/ProfileIds.h"
#include "service/ControlNames.h"
#include "service/ControlService.h"
#include "service/ControlTypes.h"
#include "ui/DListBox.h"
#include "ui/MSlider.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QObject>
#include <QXmlStreamReader>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The standard interface through which properties are read, written and announced; Set and Get
// calls and the PropertiesChanged signal all use it.
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

QString Q(const char* text)
{
    return QString::fromLatin1(text);
}

// Keeps the UI thread serving its events and the worker's UI calls until done.
bool Pump(const std::function<bool()>& done, int timeoutMs = 10000)
{
    // Returns true as soon as done holds and false once the deadline passes, 10 s by default. Each
    // pass handles up to 5 ms of events, checks done while serving pending UI calls with a zero
    // wait, then sleeps 1 ms so the loop does not spin.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (WaitServingUiCalls(done, 0))
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
}

// Runs a client's blocking calls on a thread of their own, as another program
// would make them, while the UI thread serves the service.
template <typename F>
auto OffUiThread(F call) -> decltype(call())
{
    // std::launch::async forces a new thread. A blocking bus call made on the UI thread would wait
    // for an answer that only this thread's event processing can produce, so the UI thread pumps
    // for up to 30 s instead.
    auto result = std::async(std::launch::async, std::move(call));
    EXPECT_TRUE(Pump([&] { return result.wait_for(0ms) == std::future_status::ready; }, 30000));
    // If the pump timed out, get still blocks until the call ends, and it rethrows anything the
    // call threw.
    return result.get();
}

// A reply reduced to what the tests check: an error name and message, or the returned arguments.
// An empty error name means success.
struct Reply {
    QString errorName;
    QString errorText;
    QList<QVariant> values;
    bool Ok() const { return errorName.isEmpty(); }
};

// Sends one call to the service's well-known name and object path and blocks the calling thread
// for up to 20 s. An error reply yields its name and message with no values; any other reply
// yields its arguments. It must not run on the UI thread; see OffUiThread.
Reply Call(const QDBusConnection& bus, const QString& interface, const QString& member, const QList<QVariant>& args)
{
    QDBusMessage message = QDBusMessage::createMethodCall(Q(control_names::kApplicationId),
                                                          Q(control_names::kObjectPath), interface, member);
    message.setArguments(args);
    const QDBusMessage answer = bus.call(message, QDBus::Block, 20000);
    if (answer.type() == QDBusMessage::ErrorMessage)
        return {answer.errorName(), answer.errorMessage(), {}};
    return {{}, {}, answer.arguments()};
}

Reply SetProperty(const QDBusConnection& bus, const char* name, const QVariant& value)
{
    // Properties.Set takes its value as a D-Bus variant, so the value is wrapped in QDBusVariant.
    return Call(bus, Q(kProperties), QStringLiteral("Set"),
                {Q(control_names::kInterface), Q(name), QVariant::fromValue(QDBusVariant(value))});
}

QVariant GetProperty(const QDBusConnection& bus, const char* name)
{
    // Get answers with one variant argument, which is unwrapped here. A failed or empty reply
    // gives an invalid QVariant after the expectation has recorded the failure.
    const Reply reply = Call(bus, Q(kProperties), QStringLiteral("Get"), {Q(control_names::kInterface), Q(name)});
    EXPECT_TRUE(reply.Ok()) << name << ": " << reply.errorText.toStdString();
    return reply.values.isEmpty() ? QVariant() : reply.values[0].value<QDBusVariant>().variant();
}

QList<DBusNamedNumber> Items(const QVariant& value)
{
    // Lists of structures arrive as a QDBusArgument rather than a ready QList, so they are
    // demarshalled with qdbus_cast.
    return qdbus_cast<QList<DBusNamedNumber>>(value.value<QDBusArgument>());
}

// The PropertiesChanged signals a client receives, in order.
class ChangeRecorder : public QObject {
    Q_OBJECT
public:
    // One property from a signal, with the new value as it was sent.
    struct Change {
        QString property;
        QVariant value;
    };

    // The copy is taken under the lock, so callers can iterate over it while signals keep
    // arriving.
    std::vector<Change> Changes() const
    {
        std::lock_guard guard(lock_);
        return changes_;
    }
    // The last announced value of the property, if any.
    std::optional<QVariant> Last(const QString& property) const
    {
        std::lock_guard guard(lock_);
        // Scans from the newest entry, so a property announced several times yields its latest
        // value.
        for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
            if (it->property == property)
                return it->value;
        }
        return std::nullopt;
    }

public slots:
    // Signals from other interfaces on the same path are ignored, and so is the list of
    // invalidated properties. Every changed entry is appended, and one signal's entries keep the
    // map's key order.
    void Changed(const QString& interface, const QVariantMap& changed, const QStringList&)
    {
        std::lock_guard guard(lock_);
        if (interface != Q(control_names::kInterface))
            return;
        for (auto it = changed.begin(); it != changed.end(); ++it)
            changes_.push_back({it.key(), it.value()});
    }

private:
    // Guards changes_. It is mutable so the const readers can lock it.
    mutable std::mutex lock_;
    std::vector<Change> changes_;
};

// The real window with its worker and the emulated keyboards, the service on
// the private session bus, and a client connection of its own.
class ServiceTest : public ControllerFixture<KeyboardDlg> {
protected:
    // The destructor body runs before the members are destroyed, so the service is reset only
    // after Stop and the worker never reports to a destroyed service.
    ~ServiceTest() override
    {
        // The worker reports to the service until the window has stopped it.
        Stop();
        service_.reset();
    }

    void StartService(const std::vector<std::string>& attached)
    {
        // The emulated keyboards are plugged before the window is built. An empty list starts the
        // window with no keyboard attached.
        for (const std::string& name : attached)
            keyboards_->Plug(name);
        window_ = std::make_unique<KeyboardDlg>(context_, devices_);
        // Construction follows the dependencies: the control wraps the window and the service
        // wraps the control. The activity handler forwards the window's activity to the service.
        control_ = std::make_unique<ProgramControl>(*window_);
        service_ = std::make_unique<ControlService>(*control_);
        window_->SetActivityHandler([this] { service_->NoteActivity(); });
        ASSERT_TRUE(window_->Create(nullptr, u"ORVA 87", 0, 0, 1200, 720));
        window_->ShowWindow(kSwShow);
        // The window's start-up work is waited out before the service goes on the bus, so the
        // first requests meet a settled window.
        WaitIdle();
        ASSERT_TRUE(service_->Start(QDBusConnection::sessionBus()));
        ASSERT_TRUE(client_.isConnected());
        // An empty service name matches the signal from any sender on the object path. The slot
        // string must match Changed's parameter types, or connect fails and the assertion stops
        // the test.
        ASSERT_TRUE(client_.connect(QString(), Q(control_names::kObjectPath), Q(kProperties),
                                    QStringLiteral("PropertiesChanged"), &changes_,
                                    SLOT(Changed(QString, QVariantMap, QStringList))));
    }

    // Set, Get and Method each make one call on the test's own client connection from another
    // thread; see OffUiThread.
    Reply Set(const char* name, const QVariant& value)
    {
        return OffUiThread([&] { return SetProperty(client_, name, value); });
    }
    QVariant Get(const char* name)
    {
        return OffUiThread([&] { return GetProperty(client_, name); });
    }
    Reply Method(const char* member, const QList<QVariant>& args)
    {
        return OffUiThread([&] { return Call(client_, Q(control_names::kInterface), Q(member), args); });
    }

    // Waits until the worker has sent what was queued and the announcement of
    // the property has arrived with the value.
    void ExpectAnnounced(const char* property, const QVariant& value)
    {
        // Both conditions are needed. The announcement alone can arrive before the worker has sent
        // everything queued, and an idle worker alone says nothing about the signal.
        EXPECT_TRUE(Pump([&] {
            const auto last = changes_.Last(Q(property));
            return window_->IsWorkerIdle() && last && *last == value;
        })) << property << " was not announced as " << value.toString().toStdString();
    }

    void SettleWorker()
    {
        // Fails the test if the worker is still busy after the default 10 s.
        ASSERT_TRUE(Pump([&] { return window_->IsWorkerIdle(); }));
    }

    // The light state last sent to the emulated keyboard named legacy.
    LightState Light() { return keyboards_->Keyboard("legacy")->State().light; }

    // Two new profiles whose key maps differ in key 0x04 (to 0x05 and 0x06),
    // listed in the window as a change of the list would.
    std::pair<int32_t, int32_t> AddTwoProfiles()
    {
        // Both ids are expected to be positive. Reloading the profile list lets the window, and so
        // the Profiles property, include the new entries.
        ProfileDatabase& db = context_.profiles;
        const int32_t a = db.AddProfile({0, u"Service A", 0, u"", 0});
        const int32_t b = db.AddProfile({0, u"Service B", 0, u"", 0});
        EXPECT_GT(a, 0);
        EXPECT_GT(b, 0);
        EXPECT_GT(db.SaveKeyAction({0, a, 0, 0x04, 0, u"", 2, 0x05, 0, 0, u"x"}), 0);
        EXPECT_GT(db.SaveKeyAction({0, b, 0, 0x04, 0, u"", 2, 0x06, 0, 0, u"x"}), 0);
        window_->Pages().Links().loadProfileList();
        return {a, b};
    }

    // A built-in mode of the keyboard with both brightness and speed.
    int32_t ModeWithBrightnessAndSpeed()
    {
        // A mode qualifies only if both the brightness and speed bits are set in config_func and
        // neither the custom nor the music bit is. The current mode is skipped so that setting the
        // result is always a change. When no mode qualifies, the test fails and 0 is returned.
        std::vector<LightSetting> settings;
        context_.profiles.ListLightSettings(kLightProfile, settings);
        for (const LightSetting& s : settings) {
            if ((s.config_func & (kLightModeBrightness | kLightModeSpeed)) == (kLightModeBrightness | kLightModeSpeed) &&
                (s.config_func & (kLightModeCustom | kLightModeMusic)) == 0 && s.mode != CurrentMode())
                return s.mode;
        }
        ADD_FAILURE() << "no mode with brightness and speed";
        return 0;
    }
    // The active light mode that the store records for the light profile.
    int32_t CurrentMode() { return context_.profiles.GetActiveLightMode(kLightProfile); }

    std::unique_ptr<ProgramControl> control_;
    std::unique_ptr<ControlService> service_;
    // A connection of its own, separate from the session-bus connection the service starts on, so
    // requests reach the service through the bus just as another program's requests would.
    QDBusConnection client_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
    ChangeRecorder changes_;
};

// The members of org.orva87.Keyboard1 in an introspection document, one line
// each, comments and formatting aside.
std::vector<std::string> InterfaceMembers(const QString& xml)
{
    std::vector<std::string> members;
    QXmlStreamReader reader(xml);
    // inside is true only between the start and the end of the interface element named kInterface,
    // so other interfaces in the document are skipped.
    bool inside = false;
    QString method;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == QLatin1String("interface"))
            inside = false;
        // Only start elements become lines, so comments, text and whitespace never affect the
        // result.
        if (!reader.isStartElement())
            continue;
        const auto attr = [&](const char* name) { return reader.attributes().value(QLatin1String(name)).toString(); };
        const QString element = reader.name().toString();
        if (element == QLatin1String("interface")) {
            inside = attr("name") == Q(control_names::kInterface);
            continue;
        }
        if (!inside)
            continue;
        // Remembers the enclosing method or signal so that its arg lines can be prefixed with its
        // name.
        if (element == QLatin1String("method") || element == QLatin1String("signal"))
            method = attr("name");
        QString line = element;
        // Attributes are appended in this fixed order whatever their order in the XML, so two
        // documents that differ only in attribute order give equal lines.
        for (const char* name : {"name", "type", "access", "direction", "value"}) {
            if (reader.attributes().hasAttribute(QLatin1String(name)))
                line += QStringLiteral(" %1=%2").arg(QLatin1String(name), attr(name));
        }
        // The prefix keeps equal arguments of different methods distinct. For example, an in
        // argument named id of type i under ExportProfile gives "ExportProfile: arg name=id type=i
        // direction=in".
        if (element == QLatin1String("arg"))
            line = method + QStringLiteral(": ") + line;
        members.push_back(line.toStdString());
    }
    // A malformed document fails the test but still returns the lines read up to the error.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return members;
}

TEST_F(ServiceTest, ExportsTheDocumentedInterface)
{
    StartService({"legacy"});
    // The interface document kept in the source tree is compared with what the running service
    // reports through standard introspection.
    QFile file(QStringLiteral(ORVA_SOURCE_DIR "/docs/org.orva87.Keyboard1.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::vector<std::string> documented = InterfaceMembers(QString::fromUtf8(file.readAll()));
    const Reply reply = OffUiThread([&] {
        return Call(client_, QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"), {});
    });
    ASSERT_TRUE(reply.Ok()) << reply.errorText.toStdString();
    const std::vector<std::string> exported = InterfaceMembers(reply.values.value(0).toString());
    EXPECT_FALSE(documented.empty());
    // The lists are compared in order, so the document must list the members in the same order the
    // service exports them, not just contain the same set.
    EXPECT_EQ(exported, documented);
}

TEST_F(ServiceTest, EveryPropertyReadsWhatTheWindowShows)
{
    StartService({"legacy"});
    // Each property is checked against the window's own state or controls rather than against a
    // fixed value.
    const SelectionState selection = window_->GetSelection().Get();
    EXPECT_EQ(Get("Keyboard").toString().toStdString(),
              TextToUtf8(window_->Keyboards()[static_cast<size_t>(selection.keyboardIndex)].name));
    EXPECT_EQ(Get("Connected").toBool(), true);
    EXPECT_EQ(Get("CurrentProfile").toInt(), selection.currentProfile);
    EXPECT_GT(selection.currentProfile, 0);

    // The profile list as the window lists it: ids and shown names.
    const QList<DBusNamedNumber> profiles = Items(Get("Profiles"));
    auto* list = window_->FindControl<DListBox>(profile_ids::kList);
    ASSERT_NE(list, nullptr);
    // The sizes must match before indexing, so a shorter reply is never read past its end.
    ASSERT_EQ(profiles.size(), list->GetItemCount());
    for (int i = 0; i < list->GetItemCount(); ++i) {
        EXPECT_EQ(profiles[i].number, list->GetItemData(i));
        EXPECT_EQ(profiles[i].name.toStdString(), TextToUtf8(list->GetItemText(i)));
    }
    // The light modes as the lighting page lists them.
    const QList<DBusNamedNumber> modes = Items(Get("LightModes"));
    auto* modeList = window_->FindControl<DListBox>(lighting_ids::kModeList);
    ASSERT_NE(modeList, nullptr);
    ASSERT_EQ(modes.size(), modeList->GetItemCount());
    ASSERT_FALSE(modes.isEmpty());
    for (int i = 0; i < modeList->GetItemCount(); ++i) {
        EXPECT_EQ(modes[i].number, modeList->GetItemData(i));
        EXPECT_EQ(modes[i].name.toStdString(), TextToUtf8(modeList->GetItemText(i)));
    }
    // LightMode is the data of the row selected in the mode list. Brightness and Speed are the
    // stored setting of the active mode.
    EXPECT_EQ(Get("LightMode").toInt(), modeList->GetCurData());
    LightSetting active;
    ASSERT_TRUE(context_.profiles.GetLightSetting(kLightProfile, CurrentMode(), active));
    EXPECT_EQ(Get("Brightness").toInt(), active.brightness);
    EXPECT_EQ(Get("Speed").toInt(), active.speed);
}

TEST_F(ServiceTest, ProfileWriteUploadsItsKeysUpdatesTheListAndIsAnnounced)
{
    StartService({"legacy"});
    const auto [a, b] = AddTwoProfiles();
    // Switching to a and then to b makes each write a real change. The differing target of key
    // 0x04 shows which profile's map was uploaded.
    for (const auto& [id, value] : {std::pair{a, 0x05}, std::pair{b, 0x06}}) {
        const int uploads = keyboards_->Keyboard("legacy")->State().remapUploads;
        const Reply reply = Set("CurrentProfile", id);
        ASSERT_TRUE(reply.Ok()) << reply.errorText.toStdString();
        ExpectAnnounced("CurrentProfile", id);
        const KeyboardState state = keyboards_->Keyboard("legacy")->State();
        // Each write uploads the key map exactly once, and the table holds only the one remapped
        // key.
        EXPECT_EQ(state.remapUploads, uploads + 1);
        ASSERT_EQ(state.remapTable.size(), 1u);
        EXPECT_EQ(state.remapTable[0].keyCode, 0x04);
        EXPECT_EQ(state.remapTable[0].value, value);
        // Current, active in the store, and selected in the window's list.
        EXPECT_EQ(window_->GetSelection().CurrentProfile(), id);
        EXPECT_EQ(context_.profiles.GetActiveProfile(), id);
        EXPECT_EQ(window_->FindControl<DListBox>(profile_ids::kList)->GetCurData(), id);
        EXPECT_EQ(Get("CurrentProfile").toInt(), id);
    }
}

// The desktop's focus report: a listed application's profile becomes current
// and is uploaded after the settle time, without becoming the active one; an
// unlisted one, or none (an empty id), brings the active profile back.
TEST_F(ServiceTest, ApplicationFocusedSwitchesToTheProfileThatListsIt)
{
    StartService({"legacy"});
    const auto [a, b] = AddTwoProfiles();
    // The process-wide store outlives a test: only profile b lists anything.
    std::vector<ProfileInfo> profiles;
    context_.profiles.ListProfiles(profiles);
    // Every profile's application list is cleared first; then b lists two ids separated by a line
    // break.
    for (const ProfileInfo& info : profiles)
        ASSERT_TRUE(context_.profiles.SetProfileApps(info.profile, u""));
    ASSERT_TRUE(context_.profiles.SetProfileApps(b, u"org.example.Game\nsteam"));
    window_->Pages().Links().loadProfileList();
    ASSERT_TRUE(Set("CurrentProfile", a).Ok());
    ExpectAnnounced("CurrentProfile", a);
    // Profile a is made active through the property, so it is the profile that focus reports must
    // fall back to.
    const int32_t active = a;
    const auto keyA = [&] {
        const KeyboardState state = keyboards_->Keyboard("legacy")->State();
        return state.remapTable.empty() ? 0 : state.remapTable[0].value;
    };
    const int activeKeyA = 0x05;
    ASSERT_EQ(keyA(), activeKeyA);
    const struct {
        const char* id;
        int32_t current;
    } steps[] = {{"Steam", b}, {"xterm", active}, {"org.example.game", b}, {"", active}, {"steam", b}, {"  ", active}};
    for (const auto& step : steps) {
        const Reply reply = Method("ApplicationFocused", {QString::fromLatin1(step.id)});
        ASSERT_TRUE(reply.Ok()) << reply.errorText.toStdString();
        // After the settle time the upload of the profile's key map.
        const int expectedKeyA = step.current == b ? 0x06 : activeKeyA;
        EXPECT_TRUE(Pump([&] { return keyA() == expectedKeyA && window_->IsWorkerIdle(); })) << step.id;
        EXPECT_EQ(window_->GetSelection().CurrentProfile(), step.current) << step.id;
        ExpectAnnounced("CurrentProfile", step.current);
        // A focus report changes which profile is current, never which one the store holds as
        // active.
        EXPECT_EQ(context_.profiles.GetActiveProfile(), active) << step.id;
    }
}

TEST_F(ServiceTest, LightWritesReachTheKeyboardThePageAndTheAnnouncement)
{
    StartService({"legacy"});
    const int32_t mode = ModeWithBrightnessAndSpeed();
    ASSERT_TRUE(Set("LightMode", mode).Ok());
    ExpectAnnounced("LightMode", mode);
    // Mode ids are one above the keyboard's mode index, so mode 3 is sent as index 2.
    EXPECT_EQ(Light().modeIndex, mode - 1);
    EXPECT_EQ(window_->FindControl<DListBox>(lighting_ids::kModeList)->GetCurData(), mode);

    const LayoutDefinition layout = window_->Layout();
    struct Write {
        const char* property;
        int32_t value;
        // A pointer to the field of the sent light state that must equal the written value.
        uint8_t LightState::*sent;
        int sliderId;
    };
    // Each value differs from the one before, so each write is a change.
    const int32_t brightnessMax = SliderMaximum(layout.brightnessMax);
    const int32_t speedMax = SliderMaximum(layout.speedMax);
    ASSERT_GE(brightnessMax, 1);
    ASSERT_GE(speedMax, 1);
    // Adding one and wrapping past the maximum keeps the value in range and different from the
    // current one. With a maximum of 4, a current 4 becomes 0 and the next write is 1. The checks
    // that the maximum is at least 1 guarantee the wrapped value differs.
    const int32_t brightness = (Get("Brightness").toInt() + 1) % (brightnessMax + 1);
    const int32_t speed = (Get("Speed").toInt() + 1) % (speedMax + 1);
    const Write writes[] = {
        {"Brightness", brightness, &LightState::brightness, lighting_ids::kBrightnessSlider},
        {"Brightness", (brightness + 1) % (brightnessMax + 1), &LightState::brightness, lighting_ids::kBrightnessSlider},
        {"Speed", speed, &LightState::speed, lighting_ids::kSpeedSlider},
        {"Speed", (speed + 1) % (speedMax + 1), &LightState::speed, lighting_ids::kSpeedSlider},
    };
    for (const Write& w : writes) {
        const Reply reply = Set(w.property, w.value);
        ASSERT_TRUE(reply.Ok()) << w.property << ": " << reply.errorText.toStdString();
        ExpectAnnounced(w.property, w.value);
        // Changing brightness or speed must leave the sent mode unchanged.
        EXPECT_EQ(Light().*w.sent, w.value) << w.property;
        EXPECT_EQ(Light().modeIndex, mode - 1);
        EXPECT_EQ(window_->FindControl<MSlider>(w.sliderId)->GetPos(), w.value) << w.property;
        EXPECT_EQ(Get(w.property).toInt(), w.value);
    }
}

TEST_F(ServiceTest, ChangesMadeInTheWindowOrByAPlugAreAnnounced)
{
    StartService({"legacy"});
    const int32_t mode = ModeWithBrightnessAndSpeed();
    auto* modeList = window_->FindControl<DListBox>(lighting_ids::kModeList);
    // The row is selected and then a click notification is sent, as a user's click would reach the
    // window, so this change starts in the window and not in the service.
    for (int i = 0; i < modeList->GetItemCount(); ++i) {
        if (modeList->GetItemData(i) == mode)
            modeList->SetCurSel(i);
    }
    window_->SendNotification(lighting_ids::kModeList, kNotifyClick, 0, 0);
    ExpectAnnounced("LightMode", mode);

    // After the unplug, the window is given a change and a queued task, and then Connected must be
    // announced as false. With no keyboard attached, the keyboard name reads empty and no light
    // modes are listed.
    keyboards_->Unplug("legacy");
    window_->SetLastChange(2, 1);
    window_->QueueTask(3);
    ExpectAnnounced("Connected", false);
    EXPECT_EQ(Get("Keyboard").toString(), QString());
    EXPECT_TRUE(Items(Get("LightModes")).isEmpty());

    // Plugging the keyboard back in, with the same kind of follow-up, must announce Connected as
    // true again.
    keyboards_->Plug("legacy");
    window_->SetLastChange(1, 1);
    window_->QueueTask(2);
    ExpectAnnounced("Connected", true);
}

// One request the service must refuse. When args is set, the request is a method call with those
// arguments; otherwise it is a write of value to the property named by member.
struct Refusal {
    const char* name;
    std::function<QList<QVariant>(const std::string& scratch)> args; // empty: a property write
    const char* member;    // a method of the interface, or the property written
    QVariant value;        // the value written
    const char* error;     // the error name's last part, or a full name
};

TEST_F(ServiceTest, BadRequestsGetTheirErrorAndChangeNothing)
{
    StartService({"legacy"});
    // The worker is settled first so the snapshot below is not taken in the middle of start-up
    // uploads.
    SettleWorker();
    const LayoutDefinition layout = window_->Layout();
    const int32_t profile = window_->GetSelection().CurrentProfile();
    TempFolder scratch;
    const std::string fifo = scratch / "fifo.xml";
    // A named pipe is not a regular file, and opening it for reading would wait for a writer; the
    // import is expected to refuse it with InvalidValue.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Well-formed XML that is not a profile. Unlike the path cases, it is expected to give Failed
    // rather than InvalidValue.
    std::ofstream(scratch / "notes.xml") << "<notes><note/></notes>";
    std::filesystem::create_directories(scratch / "folder.xml");
    const auto path = [&](const char* name) { return QString::fromStdString(scratch / name); };
    // Profile ids of 0, below 0 and unknown all give NoSuchProfile. A property value of the wrong
    // type gives InvalidValue, while wrong argument types on a method get the standard InvalidArgs
    // error.
    const std::vector<Refusal> cases = {
        {"profile id 0", {}, "CurrentProfile", 0, "NoSuchProfile"},
        {"negative profile id", {}, "CurrentProfile", -3, "NoSuchProfile"},
        {"unknown profile id", {}, "CurrentProfile", 999999, "NoSuchProfile"},
        {"profile id as text", {}, "CurrentProfile", QStringLiteral("2"), "InvalidValue"},
        {"unknown light mode", {}, "LightMode", 9999, "InvalidValue"},
        {"brightness above the maximum", {}, "Brightness", SliderMaximum(layout.brightnessMax) + 1, "InvalidValue"},
        {"negative brightness", {}, "Brightness", -1, "InvalidValue"},
        {"speed above the maximum", {}, "Speed", SliderMaximum(layout.speedMax) + 1, "InvalidValue"},
        {"read-only property", {}, "Keyboard", QStringLiteral("other"), "org.freedesktop.DBus.Error.PropertyReadOnly"},
        {"export of profile 0", [&](auto&) { return QList<QVariant>{0, path("out.xml")}; }, "ExportProfile", {},
         "NoSuchProfile"},
        {"export to a relative path", [&](auto&) { return QList<QVariant>{profile, QStringLiteral("out.xml")}; },
         "ExportProfile", {}, "InvalidValue"},
        {"export onto a folder", [&](auto&) { return QList<QVariant>{profile, path("folder.xml")}; }, "ExportProfile",
         {}, "InvalidValue"},
        {"import of a folder", [&](auto&) { return QList<QVariant>{path("folder.xml")}; }, "ImportProfile", {},
         "InvalidValue"},
        {"import of a FIFO", [&](auto&) { return QList<QVariant>{path("fifo.xml")}; }, "ImportProfile", {},
         "InvalidValue"},
        {"import of a missing file", [&](auto&) { return QList<QVariant>{path("missing.xml")}; }, "ImportProfile", {},
         "InvalidValue"},
        {"import of a relative path", [&](auto&) { return QList<QVariant>{QStringLiteral("x.xml")}; },
         "ImportProfile", {}, "InvalidValue"},
        {"import of another document", [&](auto&) { return QList<QVariant>{path("notes.xml")}; }, "ImportProfile",
         {}, "Failed"},
        {"arguments of the wrong type", [&](auto&) { return QList<QVariant>{QStringLiteral("1"), path("o.xml")}; },
         "ExportProfile", {}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"application id of 5000 characters", [&](auto&) { return QList<QVariant>{QString(5000, QLatin1Char('x'))}; },
         "ApplicationFocused", {}, "InvalidValue"},
        {"application id with a line break", [&](auto&) { return QList<QVariant>{QStringLiteral("a\nb")}; },
         "ApplicationFocused", {}, "InvalidValue"},
    };
    // The control state and the count of emulated keyboard log entries are taken before the
    // requests. They must be unchanged afterwards, which shows that no refused request reached the
    // window or a keyboard.
    const ControlState before = control_->State();
    const size_t reports = keyboards_->Log().Entries().size();
    for (const Refusal& c : cases) {
        const Reply reply = c.args ? Method(c.member, c.args(scratch.Path().string())) : Set(c.member, c.value);
        // An error containing a dot is a full name. A short one gets the service's prefix, so
        // NoSuchProfile is checked as kErrorPrefix followed by NoSuchProfile.
        const QString expected = QString::fromLatin1(c.error).contains(QLatin1Char('.'))
                                     ? Q(c.error)
                                     : Q(control_names::kErrorPrefix) + Q(c.error);
        EXPECT_EQ(reply.errorName, expected) << c.name;
        EXPECT_FALSE(reply.errorText.isEmpty()) << c.name;
    }
    SettleWorker();
    EXPECT_EQ(control_->State(), before);
    EXPECT_EQ(keyboards_->Log().Entries().size(), reports);
    // None of the refused exports may have created out.xml.
    EXPECT_FALSE(std::filesystem::exists(scratch / "out.xml"));
}

TEST_F(ServiceTest, WritesWithoutAKeyboardAreRefused)
{
    StartService({});
    EXPECT_EQ(Get("Connected").toBool(), false);
    EXPECT_EQ(Get("Keyboard").toString(), QString());
    // The same value is written to every property, and each write must give NoKeyboard with a
    // non-empty message.
    for (const char* property : {"CurrentProfile", "LightMode", "Brightness", "Speed"}) {
        const Reply reply = Set(property, 1);
        EXPECT_EQ(reply.errorName, Q(control_names::kErrorPrefix) + QStringLiteral("NoKeyboard")) << property;
        EXPECT_FALSE(reply.errorText.isEmpty()) << property;
    }
}

TEST_F(ServiceTest, ExportedProfileImportsAsANewCurrentProfile)
{
    StartService({"legacy"});
    const auto [a, b] = AddTwoProfiles();
    (void)b;
    TempFolder scratch;
    const QString file = QString::fromStdString(scratch / "Travel.xml");
    // Profile a is exported and then imported again; the import returns the new profile's id.
    ASSERT_TRUE(Method("ExportProfile", {a, file}).Ok());
    ASSERT_TRUE(std::filesystem::exists(scratch / "Travel.xml"));
    const Reply imported = Method("ImportProfile", {file});
    ASSERT_TRUE(imported.Ok()) << imported.errorText.toStdString();
    const int32_t id = imported.values.value(0).toInt();
    // The new id is above b's. The profile is named after the file without its extension, and it
    // becomes current and selected. The keyboard receives a's key map, 0x04 to 0x05.
    EXPECT_GT(id, b);
    ExpectAnnounced("CurrentProfile", id);
    const QList<DBusNamedNumber> profiles = Items(Get("Profiles"));
    EXPECT_TRUE(std::any_of(profiles.begin(), profiles.end(),
                            [&](const DBusNamedNumber& p) { return p.number == id && p.name == QStringLiteral("Travel"); }));
    EXPECT_EQ(window_->FindControl<DListBox>(profile_ids::kList)->GetCurData(), id);
    const KeyboardState state = keyboards_->Keyboard("legacy")->State();
    ASSERT_EQ(state.remapTable.size(), 1u);
    EXPECT_EQ(state.remapTable[0].value, 0x05);
}

// Ten programs read and write at once while the key maps upload: every call
// is answered, and the keyboard ends with the last values written.
TEST_F(ServiceTest, ConcurrentClientsLoseNoWrite)
{
    StartService({"legacy"});
    const auto [a, b] = AddTwoProfiles();
    const int32_t mode = ModeWithBrightnessAndSpeed();
    ASSERT_TRUE(Set("LightMode", mode).Ok());
    const int32_t brightnessMax = SliderMaximum(window_->Layout().brightnessMax);
    const int32_t speedMax = SliderMaximum(window_->Layout().speedMax);
    ASSERT_GE(brightnessMax, 1);
    ASSERT_GE(speedMax, 1);

    constexpr int kClients = 10;
    constexpr int kRounds = 6;
    std::atomic<int> failures{0};
    std::vector<std::string> errors(kClients);
    // One connection per client, each with its own name, so the service sees ten separate bus
    // clients.
    std::vector<QDBusConnection> buses;
    for (int c = 0; c < kClients; ++c)
        buses.push_back(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client%1").arg(c)));
    // All ten threads run inside a single OffUiThread call, so the UI thread keeps serving the
    // service until every thread has joined.
    OffUiThread([&] {
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&, c] {
                for (int round = 0; round < kRounds; ++round) {
                    // Each round makes three writes and one read, which gives 24 calls per client
                    // and 240 in all. The profile alternates between a and b, and the modulo keeps
                    // brightness and speed in range. For example, client 3 in round 2 writes a,
                    // brightness 5 % (brightnessMax + 1) and speed 6 % (speedMax + 1).
                    for (const Reply& reply : {SetProperty(buses[c], "CurrentProfile", (c + round) % 2 ? a : b),
                                               SetProperty(buses[c], "Brightness", (c + round) % (brightnessMax + 1)),
                                               SetProperty(buses[c], "Speed", (c * round) % (speedMax + 1))}) {
                        if (!reply.Ok()) {
                            ++failures;
                            // Each thread writes only its own slot, so errors needs no lock;
                            // failures is atomic because every thread counts into it.
                            errors[c] = reply.errorText.toStdString();
                        }
                    }
                    // An invalid value means the read failed or returned nothing.
                    if (!GetProperty(buses[c], "Profiles").isValid())
                        ++failures;
                }
            });
        }
        for (std::thread& client : clients)
            client.join();
        return 0;
    });
    // Only the first client's last error is shown alongside the failure count.
    EXPECT_EQ(failures.load(), 0) << errors[0];
    // The last writes, made while uploads may still run, win.
    ASSERT_TRUE(Set("CurrentProfile", a).Ok());
    ASSERT_TRUE(Set("Brightness", brightnessMax).Ok());
    ASSERT_TRUE(Set("Speed", 0).Ok());
    SettleWorker();
    const KeyboardState state = keyboards_->Keyboard("legacy")->State();
    ASSERT_EQ(state.remapTable.size(), 1u);
    EXPECT_EQ(state.remapTable[0].value, 0x05);
    EXPECT_EQ(state.light.brightness, brightnessMax);
    EXPECT_EQ(state.light.speed, 0);
    EXPECT_EQ(state.light.modeIndex, mode - 1);
    EXPECT_EQ(window_->GetSelection().CurrentProfile(), a);
    // Each named client connection is closed before the test ends.
    for (QDBusConnection& bus : buses)
        QDBusConnection::disconnectFromBus(bus.name());
}

} // namespace

#include "ServiceTest.moc"
