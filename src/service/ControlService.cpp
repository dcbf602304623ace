/*
 * Serves the program's object on the session bus as a virtual object, answering
 * org.freedesktop.DBus.Properties and its own interface from two tables: kProperties (name,
 * signature, reader, optional setter on KeyboardControl) and Methods(). handleMessage routes each
 * call; reads take a fresh ControlState snapshot, writes go through a KeyboardControl setter, and
 * ReplyResult turns a ControlResult into a reply or a named error. InterfaceXml builds
 * introspection from the same tables, so a new row changes both. NoteActivity coalesces reports
 * into one queued AnnouncePending, and AnnounceChanges compares the state with announced_ to emit
 * PropertiesChanged, or before Start tries a deferred start.
 */
#include "service/ControlService.h"

#include "base/Trace.h"
#include "service/ControlNames.h"
#include "service/ControlTypes.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QMetaObject>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace {

constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";

// Converts to the registered list type so the QVariant carries a(is) on the bus.
QList<DBusNamedNumber> ToBus(const std::vector<NamedNumber>& items)
{
    QList<DBusNamedNumber> list;
    for (const NamedNumber& item : items)
        list.push_back({item.number, QString::fromStdString(item.name)});
    return list;
}

// signature is used only for introspection; read builds the bus value from a snapshot; write is
// called on the service's KeyboardControl.
struct PropertySpec {
    const char* name;
    const char* signature;
    QVariant (*read)(const ControlState&);
    // Null for a read-only property.
    ControlResult (KeyboardControl::*write)(int32_t);
};

// GetAll, PropertiesChanged and introspection list properties in this order; only rows with a
// setter accept Set.
const PropertySpec kProperties[] = {
    {"Keyboard", "s", [](const ControlState& s) { return QVariant(QString::fromStdString(s.keyboard)); }, nullptr},
    {"Connected", "b", [](const ControlState& s) { return QVariant(s.connected); }, nullptr},
    {"Profiles", "a(is)", [](const ControlState& s) { return QVariant::fromValue(ToBus(s.profiles)); }, nullptr},
    {"CurrentProfile", "i", [](const ControlState& s) { return QVariant(s.currentProfile); },
     &KeyboardControl::SetCurrentProfile},
    {"LightModes", "a(is)", [](const ControlState& s) { return QVariant::fromValue(ToBus(s.lightModes)); }, nullptr},
    {"LightMode", "i", [](const ControlState& s) { return QVariant(s.lightMode); }, &KeyboardControl::SetLightMode},
    {"Brightness", "i", [](const ControlState& s) { return QVariant(s.brightness); }, &KeyboardControl::SetBrightness},
    {"Speed", "i", [](const ControlState& s) { return QVariant(s.speed); }, &KeyboardControl::SetSpeed},
};

// Out arguments are left out of the input signature and described with direction out.
struct ArgSpec {
    const char* name;
    const char* type;
    bool out;
};

struct MethodSpec {
    const char* name;
    std::vector<ArgSpec> args;
};

// Built once on first use and shared by FindMethod, InSignature and InterfaceXml; HandleMethod
// dispatches on the same names, so each row needs a branch there.
const std::vector<MethodSpec>& Methods()
{
    static const std::vector<MethodSpec> methods = {
        {"ExportProfile", {{"id", "i", false}, {"path", "s", false}}},
        {"ImportProfile", {{"path", "s", false}, {"id", "i", true}}},
        {"Show", {}},
        {"ApplicationFocused", {{"app_id", "s", false}}},
    };
    return methods;
}

// Exact, case-sensitive match; nullptr for an unknown name.
const PropertySpec* FindProperty(const QString& name)
{
    for (const PropertySpec& spec : kProperties) {
        if (name == QLatin1String(spec.name))
            return &spec;
    }
    return nullptr;
}

const MethodSpec* FindMethod(const QString& name)
{
    for (const MethodSpec& spec : Methods()) {
        if (name == QLatin1String(spec.name))
            return &spec;
    }
    return nullptr;
}

// In-argument types in order: ExportProfile gives "is", ImportProfile "s", Show "".
QString InSignature(const MethodSpec& method)
{
    QString signature;
    for (const ArgSpec& arg : method.args) {
        if (!arg.out)
            signature += QLatin1String(arg.type);
    }
    return signature;
}

void ReplyError(const QDBusMessage& message, const QDBusConnection& connection, const QString& name,
                const QString& text)
{
    connection.send(message.createErrorReply(name, text));
}

// The error name is kErrorPrefix followed by ControlErrorName of the error; values is the
// out-argument list and is dropped on failure.
void ReplyResult(const QDBusMessage& message, const QDBusConnection& connection, const ControlResult& result,
                 const QList<QVariant>& values = {})
{
    if (!result.Ok()) {
        ReplyError(message, connection, QLatin1String(control_names::kErrorPrefix) + ControlErrorName(result.error),
                   QString::fromStdString(result.message));
        return;
    }
    connection.send(message.createReply(values));
}

} // namespace

// connection_ is used only after Start assigns it; the destructor checks started_ first.
ControlService::ControlService(KeyboardControl& control) : control_(control), connection_(QString()) {}

// Undone only after a successful Start: the name is released first, then the object.
ControlService::~ControlService()
{
    if (!started_)
        return;
    connection_.unregisterService(QLatin1String(control_names::kApplicationId));
    connection_.unregisterObject(QLatin1String(control_names::kObjectPath));
}

bool ControlService::Start(const QDBusConnection& connection)
{
    // Registered before any a(is) value is marshalled.
    RegisterControlTypes();
    if (!connection.isConnected()) {
        Trace("service", "no session bus (%s): the program cannot be controlled from outside",
              connection.lastError().message().toUtf8().constData());
        return false;
    }
    connection_ = connection;
    if (!connection_.registerVirtualObject(QLatin1String(control_names::kObjectPath), this)) {
        Trace("service", "the object %s cannot be registered", control_names::kObjectPath);
        return false;
    }
    // Snapshot taken before the name is claimed, so the first comparison starts from what the
    // first clients can read.
    announced_ = control_.State();
    if (!connection_.registerService(QLatin1String(control_names::kApplicationId))) {
        Trace("service", "the bus name %s is held by another program: %s", control_names::kApplicationId,
              connection_.lastError().message().toUtf8().constData());
        // Without the name the object is removed again and started_ stays false.
        connection_.unregisterObject(QLatin1String(control_names::kObjectPath));
        return false;
    }
    started_ = true;
    return true;
}

// Only stored; the attempt is made in AnnounceChanges on the UI thread.
void ControlService::StartWhenReady(const QDBusConnection& connection, std::function<bool()> ready)
{
    pendingConnection_ = connection;
    ready_ = std::move(ready);
}

void ControlService::NoteActivity()
{
    // exchange returns the previous flag, so only the first report since the last AnnouncePending
    // queues a call; later ones return at once.
    if (announcePending_.exchange(true))
        return;
    // By name: the queued call is made inside Qt, from the one object that
    // exists before any thread reports, so nothing else crosses threads.
    QMetaObject::invokeMethod(this, "AnnouncePending", Qt::QueuedConnection);
}

void ControlService::AnnouncePending()
{
    // Cleared before announcing, so activity during AnnounceChanges queues another turn.
    announcePending_ = false;
    AnnounceChanges();
}

void ControlService::AnnounceChanges()
{
    if (!started_) {
        // pendingConnection_ is reset before Start, so the deferred start is tried once even when
        // it fails; that turn sends no signal because Start takes its own snapshot.
        if (pendingConnection_ && ready_ && ready_()) {
            const QDBusConnection connection = *pendingConnection_;
            pendingConnection_.reset();
            Start(connection);
        }
        return;
    }
    // Each property's value in the new snapshot is compared with the one last announced, and only
    // the differing ones are sent.
    const ControlState state = control_.State();
    QVariantMap changed;
    for (const PropertySpec& spec : kProperties) {
        const QVariant now = spec.read(state);
        const QVariant before = spec.read(announced_);
        // a(is) lists compare by their items: the type has an equality operator.
        const bool differs = now != before;
        if (differs)
            changed.insert(QLatin1String(spec.name), now);
    }
    // Stored even when nothing changed, so the next comparison starts from this state.
    announced_ = state;
    if (changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(control_names::kObjectPath),
                                                     QLatin1String(kPropertiesInterface),
                                                     QStringLiteral("PropertiesChanged"));
    // PropertiesChanged takes the interface, the changed values as a{sv} and the invalidated
    // names, empty because every changed value is sent.
    signal << QString::fromLatin1(control_names::kInterface) << changed << QStringList();
    connection_.send(signal);
}

// Only the interface element; a method without arguments becomes a single empty element, e.g.
// <method name="Show"/>, and a property with a setter is readwrite.
QString ControlService::InterfaceXml()
{
    QString xml = QStringLiteral("  <interface name=\"%1\">\n").arg(QLatin1String(control_names::kInterface));
    for (const PropertySpec& spec : kProperties) {
        xml += QStringLiteral("    <property name=\"%1\" type=\"%2\" access=\"%3\"/>\n")
                   .arg(QLatin1String(spec.name), QLatin1String(spec.signature),
                        spec.write ? QStringLiteral("readwrite") : QStringLiteral("read"));
    }
    for (const MethodSpec& method : Methods()) {
        if (method.args.empty()) {
            xml += QStringLiteral("    <method name=\"%1\"/>\n").arg(QLatin1String(method.name));
            continue;
        }
        xml += QStringLiteral("    <method name=\"%1\">\n").arg(QLatin1String(method.name));
        for (const ArgSpec& arg : method.args) {
            xml += QStringLiteral("      <arg name=\"%1\" type=\"%2\" direction=\"%3\"/>\n")
                       .arg(QLatin1String(arg.name), QLatin1String(arg.type),
                            arg.out ? QStringLiteral("out") : QStringLiteral("in"));
        }
        xml += QStringLiteral("    </method>\n");
    }
    xml += QStringLiteral("  </interface>\n");
    return xml;
}

// The path is ignored: one object is registered.
QString ControlService::introspect(const QString& /*path*/) const
{
    return InterfaceXml();
}

bool ControlService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    // Only method calls are handled; returning false leaves the message unhandled by this object.
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    if (message.interface() == QLatin1String(kPropertiesInterface)) {
        HandleProperties(message, connection);
        return true;
    }
    // A call without an interface is taken when its member names one of the methods.
    if (!message.interface().isEmpty() && message.interface() != QLatin1String(control_names::kInterface))
        return false;
    if (!FindMethod(message.member()))
        return false;
    HandleMethod(message, connection);
    return true;
}

void ControlService::HandleProperties(const QDBusMessage& message, const QDBusConnection& connection)
{
    const QList<QVariant> args = message.arguments();
    const QString member = message.member();
    // Each Properties method has a fixed signature; anything else is refused before arguments are
    // read.
    const QString expected = member == QLatin1String("Get")      ? QStringLiteral("ss")
                             : member == QLatin1String("GetAll") ? QStringLiteral("s")
                             : member == QLatin1String("Set")    ? QStringLiteral("ssv")
                                                                 : QString();
    if (expected.isEmpty()) {
        ReplyError(message, connection, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                   QStringLiteral("Properties has no method %1").arg(member));
        return;
    }
    // The signature check guarantees args[0], args[1] and args[2] exist for the member before they
    // are indexed.
    if (message.signature() != expected) {
        ReplyError(message, connection, QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                   QStringLiteral("%1 takes (%2), not (%3)").arg(member, expected, message.signature()));
        return;
    }
    const QString interface = args[0].toString();
    if (interface != QLatin1String(control_names::kInterface)) {
        if (member == QLatin1String("GetAll") && interface.isEmpty()) {
            // An empty name asks for every interface's properties: there is one.
        } else {
            ReplyError(message, connection, QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
                       QStringLiteral("this object has no interface %1").arg(interface));
            return;
        }
    }
    // Every property is read from one snapshot and sent as a{sv}.
    if (member == QLatin1String("GetAll")) {
        const ControlState state = control_.State();
        QVariantMap all;
        for (const PropertySpec& spec : kProperties)
            all.insert(QLatin1String(spec.name), spec.read(state));
        connection.send(message.createReply(QVariant(all)));
        return;
    }
    const QString name = args[1].toString();
    const PropertySpec* spec = FindProperty(name);
    if (!spec) {
        ReplyError(message, connection, QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                   QStringLiteral("%1 has no property %2").arg(interface, name));
        return;
    }
    if (member == QLatin1String("Get")) {
        // Wrapped so the reply's type is v, as Get returns.
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(spec->read(control_.State())))));
        return;
    }
    if (!spec->write) {
        ReplyError(message, connection, QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly"),
                   QStringLiteral("%1 can only be read").arg(name));
        return;
    }
    const QVariant value = args[2].value<QDBusVariant>().variant();
    // Only an int inside the variant is accepted; e.g. a client sending u or x gets InvalidValue
    // naming that type.
    if (value.metaType() != QMetaType::fromType<int>()) {
        ReplyResult(message, connection,
                    ControlResult::Fail(ControlError::InvalidValue,
                                        name.toStdString() + " takes a 32-bit integer (i), not " +
                                            QString::fromLatin1(value.typeName() ? value.typeName() : "nothing")
                                                .toStdString()));
        return;
    }
    // Setter called through the member pointer; on success NoteActivity queues the
    // PropertiesChanged announcement after the reply has been sent.
    const ControlResult result = (control_.*(spec->write))(value.toInt());
    ReplyResult(message, connection, result);
    if (result.Ok())
        NoteActivity();
}

void ControlService::HandleMethod(const QDBusMessage& message, const QDBusConnection& connection)
{
    // handleMessage only routes members that FindMethod knows, so the pointer is not null here.
    const MethodSpec& method = *FindMethod(message.member());
    const QString expected = InSignature(method);
    if (message.signature() != expected) {
        ReplyError(message, connection, QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                   QStringLiteral("%1 takes (%2), not (%3)").arg(message.member(), expected, message.signature()));
        return;
    }
    const QList<QVariant> args = message.arguments();
    const QString member = message.member();
    if (member == QLatin1String("ExportProfile")) {
        ReplyResult(message, connection, control_.ExportProfile(args[0].toInt(), args[1].toString().toStdString()));
    } else if (member == QLatin1String("ImportProfile")) {
        int32_t id = 0;
        const ControlResult result = control_.ImportProfile(args[0].toString().toStdString(), id);
        // The id goes back as the out argument; on failure ReplyResult sends only the error.
        ReplyResult(message, connection, result, {QVariant(id)});
        if (result.Ok())
            NoteActivity();
    } else if (member == QLatin1String("Show")) {
        control_.Show();
        ReplyResult(message, connection, {});
    } else if (member == QLatin1String("ApplicationFocused")) {
        ReplyResult(message, connection, control_.ApplicationFocused(args[0].toString().toStdString()));
    }
}
