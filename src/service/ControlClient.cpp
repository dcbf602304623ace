/*
 * Carries out one parsed command from a separate process by talking to the running program's
 * object over the session bus. RunControlCommand checks the bus, starts the program hidden when
 * its name is not registered, and hands a Client to Perform. Perform reads the whole state with
 * one GetAll, resolves names against the profile and light-mode lists it got, then writes
 * properties or calls methods. Client keeps the text of the last failure, whether a bus error or a
 * refusal made by Perform, and RunControlCommand copies it to err when Perform returns false.
 */
#include "service/ControlClient.h"

#include "service/ControlNames.h"
#include "service/ControlTypes.h"
#include "service/KeyboardControl.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include <vector>

namespace {

// Limit for each blocking call; a call that gets no answer in time also comes back as an error
// message and fails like any refusal.
constexpr int kCallTimeoutMs = 10000;
// A program that starts hidden is ready once its first device check is done.
constexpr int kStartTimeoutMs = 20000;
constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";

QString Name()
{
    return QString::fromLatin1(control_names::kApplicationId);
}

// A list read through the generic a{sv} map of GetAll can still hold the marshalled QDBusArgument,
// which is streamed into the registered list type; any other value is converted directly. Both
// paths end as plain std types.
std::vector<NamedNumber> FromBus(const QVariant& value)
{
    QList<DBusNamedNumber> list;
    if (value.canConvert<QDBusArgument>())
        value.value<QDBusArgument>() >> list;
    else
        list = value.value<QList<DBusNamedNumber>>();
    std::vector<NamedNumber> items;
    for (const DBusNamedNumber& item : list)
        items.push_back({item.number, item.name.toStdString()});
    return items;
}

// First item with the number wins; an unlisted number gives an empty name, so the status line ends
// in the number and a space.
std::string NameOf(int32_t number, const std::vector<NamedNumber>& items)
{
    for (const NamedNumber& item : items) {
        if (item.number == number)
            return item.name;
    }
    return {};
}

// Blocking calls to the program's one object on the connection it was given; error_ is shared by
// Call and Fail and read by RunControlCommand.
class Client {
public:
    explicit Client(QDBusConnection bus) : bus_(std::move(bus)) {}

    // A call's reply, or the reason it failed in error.
    bool Call(const QString& interface, const QString& member, const QList<QVariant>& args, QList<QVariant>& reply)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(Name(), QString::fromLatin1(control_names::kObjectPath),
                                                           interface, member);
        call.setArguments(args);
        // QDBus::Block waits for the answer without running the event loop, so no other event is
        // handled during the call.
        const QDBusMessage answer = bus_.call(call, QDBus::Block, kCallTimeoutMs);
        if (answer.type() == QDBusMessage::ErrorMessage) {
            error_ = answer.errorMessage().toStdString();
            // Falls back to the error name when the service sent no text, so err names at least
            // the D-Bus error.
            if (error_.empty())
                error_ = answer.errorName().toStdString();
            return false;
        }
        reply = answer.arguments();
        return true;
    }

    // One GetAll fills the whole state; a key missing from the map converts to an empty string,
    // false or 0.
    bool State(ControlState& state)
    {
        QList<QVariant> reply;
        if (!Call(QString::fromLatin1(kPropertiesInterface), QStringLiteral("GetAll"),
                  {QString::fromLatin1(control_names::kInterface)}, reply) ||
            reply.isEmpty())
            return false;
        QVariantMap all;
        // The a{sv} reply arrives as a QDBusArgument and has to be streamed into a map before
        // values can be looked up.
        reply[0].value<QDBusArgument>() >> all;
        state.keyboard = all.value(QStringLiteral("Keyboard")).toString().toStdString();
        state.connected = all.value(QStringLiteral("Connected")).toBool();
        state.profiles = FromBus(all.value(QStringLiteral("Profiles")));
        state.currentProfile = all.value(QStringLiteral("CurrentProfile")).toInt();
        state.lightModes = FromBus(all.value(QStringLiteral("LightModes")));
        state.lightMode = all.value(QStringLiteral("LightMode")).toInt();
        state.brightness = all.value(QStringLiteral("Brightness")).toInt();
        state.speed = all.value(QStringLiteral("Speed")).toInt();
        return true;
    }

    // Properties.Set takes the value as a variant (v), hence the QDBusVariant wrapper; the service
    // then accepts only an int inside it.
    bool Set(const char* property, int32_t value)
    {
        QList<QVariant> reply;
        return Call(QString::fromLatin1(kPropertiesInterface), QStringLiteral("Set"),
                    {QString::fromLatin1(control_names::kInterface), QString::fromLatin1(property),
                     QVariant::fromValue(QDBusVariant(value))},
                    reply);
    }

    const std::string& Error() const { return error_; }
    // Lets Perform report its own refusals through the same text as bus errors.
    void Fail(std::string error) { error_ = std::move(error); }

private:
    QDBusConnection bus_;
    std::string error_;
};

// Starts the program hidden and waits until its service is there.
bool StartProgram(QDBusConnection& bus, const std::string& program, std::string& error)
{
    // The watcher exists before the process starts; the check before exec covers a name that
    // appeared before the loop runs, and the loop quits either on registration or after
    // kStartTimeoutMs.
    QDBusServiceWatcher watcher(Name(), bus, QDBusServiceWatcher::WatchForRegistration);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
    QProcess process;
    process.setProgram(QString::fromStdString(program));
    process.setArguments({QStringLiteral("--hidden")});
    // The program outlives this command: it must not hold the caller's output open.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Detached, the program is not tied to this QProcess and keeps running after the command ends.
    if (!process.startDetached()) {
        error = "cannot start " + program;
        return false;
    }
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(kStartTimeoutMs);
    if (!bus.interface()->isServiceRegistered(Name()))
        loop.exec();
    // Checked again because the loop also quits on the timeout.
    if (bus.interface()->isServiceRegistered(Name()))
        return true;
    error = "the program was started but its service " + Name().toStdString() + " did not appear";
    return false;
}

// The running program may have another working directory, so a relative file name is made absolute
// here before it is sent.
std::string AbsolutePath(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
}

// Example: "Profile: 2 Work". With no keyboard connected only the keyboard and profile lines are
// written.
std::string StatusText(const ControlState& state)
{
    std::string text = "Keyboard: " + (state.connected ? state.keyboard : std::string("none connected")) + "\n";
    text += "Profile: " + std::to_string(state.currentProfile) + " " + NameOf(state.currentProfile, state.profiles) +
            "\n";
    if (state.connected) {
        text += "Light mode: " + std::to_string(state.lightMode) + " " + NameOf(state.lightMode, state.lightModes) +
                "\n";
        text += "Brightness: " + std::to_string(state.brightness) + "\n";
        text += "Speed: " + std::to_string(state.speed) + "\n";
    }
    return text;
}

// One compact JSON line, e.g. "profile":{"id":2,"name":"Work"}; the light mode uses the key
// "number". Unlike the text form it always includes light mode, brightness and speed.
std::string StatusJson(const ControlState& state)
{
    const auto named = [](int32_t number, const std::vector<NamedNumber>& items, const char* key) {
        QJsonObject object;
        object.insert(QLatin1String(key), number);
        object.insert(QStringLiteral("name"), QString::fromStdString(NameOf(number, items)));
        return object;
    };
    QJsonObject root;
    root.insert(QStringLiteral("keyboard"), QString::fromStdString(state.keyboard));
    root.insert(QStringLiteral("connected"), state.connected);
    root.insert(QStringLiteral("profile"), named(state.currentProfile, state.profiles, "id"));
    root.insert(QStringLiteral("lightMode"), named(state.lightMode, state.lightModes, "number"));
    root.insert(QStringLiteral("brightness"), state.brightness);
    root.insert(QStringLiteral("speed"), state.speed);
    return QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

// Every command but Import first reads the state, which it needs for names and lists; a failed
// read stops before anything is changed.
bool Perform(Client& client, const ParsedCommand& command, std::string& out)
{
    ControlState state;
    if (command.kind != CommandKind::Import && !client.State(state))
        return false;
    switch (command.kind) {
    case CommandKind::Status: out += command.json ? StatusJson(state) : StatusText(state); return true;
    case CommandKind::ListProfiles:
        for (const NamedNumber& profile : state.profiles) {
            out += std::to_string(profile.number) + "\t" + profile.name;
            out += profile.number == state.currentProfile ? "\t*\n" : "\n";
        }
        return true;
    case CommandKind::Profile: {
        // A whole number passes through unresolved and the service refuses an unknown id.
        const std::optional<int32_t> id = ResolveNamed(command.profile, state.profiles);
        if (!id) {
            client.Fail("no profile is named \"" + command.profile + "\"");
            return false;
        }
        return client.Set("CurrentProfile", *id);
    }
    case CommandKind::Light: {
        // An empty mode keeps the current one. Mode, brightness and speed are set in that order,
        // one call each, stopping at the first failure; settings already made stay applied.
        if (!command.lightMode.empty()) {
            const std::optional<int32_t> mode = ResolveNamed(command.lightMode, state.lightModes);
            if (!mode) {
                // When no keyboard is connected an unmatched name is reported as the missing
                // keyboard rather than an unknown mode.
                client.Fail(state.connected ? "no light mode is named \"" + command.lightMode + "\""
                                            : "no keyboard is connected");
                return false;
            }
            if (!client.Set("LightMode", *mode))
                return false;
        }
        if (command.brightness && !client.Set("Brightness", *command.brightness))
            return false;
        return !command.speed || client.Set("Speed", *command.speed);
    }
    case CommandKind::Export: {
        const std::optional<int32_t> id = ResolveNamed(command.profile, state.profiles);
        if (!id) {
            client.Fail("no profile is named \"" + command.profile + "\"");
            return false;
        }
        QList<QVariant> reply;
        return client.Call(QString::fromLatin1(control_names::kInterface), QStringLiteral("ExportProfile"),
                           {*id, QString::fromStdString(AbsolutePath(command.file))}, reply);
    }
    case CommandKind::Import: {
        QList<QVariant> reply;
        if (!client.Call(QString::fromLatin1(control_names::kInterface), QStringLiteral("ImportProfile"),
                         {QString::fromStdString(AbsolutePath(command.file))}, reply))
            return false;
        // ImportProfile returns the new profile's id as its one out argument, printed on its own
        // line.
        if (!reply.isEmpty())
            out += std::to_string(reply[0].toInt()) + "\n";
        return true;
    }
    // These are handled without the running program; reaching here is refused, after the state was
    // already read.
    case CommandKind::Run:
    case CommandKind::Help:
    case CommandKind::Version: break;
    }
    client.Fail("not a command for the running program");
    return false;
}

} // namespace

int RunControlCommand(const ParsedCommand& command, const std::string& program, std::string& out, std::string& err)
{
    // The a(is) type must be registered before any reply holding it is demarshalled.
    RegisterControlTypes();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        err += "cannot reach the session bus: " + bus.lastError().message().toStdString() + "\n";
        return 1;
    }
    std::string error;
    // The program is started only when its name is not yet on the bus.
    if (!bus.interface()->isServiceRegistered(Name()) && !StartProgram(bus, program, error)) {
        err += error + "\n";
        return 1;
    }
    Client client(bus);
    if (!Perform(client, command, out)) {
        err += client.Error() + "\n";
        return 1;
    }
    return 0;
}
