/*
 * Serves the program's memos to callers on the session bus. handleMessage keeps the call being
 * answered in call_ and hands it to AnswerMethod or AnswerProperties, which match member and
 * signature. The matching method does its work through Serve, which checks the caller's uid and
 * then goes through the event gate. The delayed flag of the call ties the parts together: once an
 * error was sent or a later answer promised, Reply drops the method's return value. Called
 * directly, the same methods run with call_ null, skip the uid check and send nothing on the bus.
 */
#include "qt/reach/bus_service.h"

#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusVariant>
#include <QVariantMap>
#include <utility>

#include "app/reach.h"
#include "model/memo_set.h"
#include "qt/windows/convert.h"
#include "qt/windows/memo_reach.h"

namespace kamiba {

namespace {

constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
// AnswerProperties compares the names callers ask for with this, so it has to match the property
// in kInterfaceXml.
constexpr char kSettingsPathProperty[] = "SettingsPath";

// The interface as the bus lists it, in the order and with the names Qt gave it when it read the
// object's slots: scripts and bus browsers see what they always saw.
constexpr char kInterfaceXml[] = R"xml(  <interface name="org.kamiba.Memos">
    <property name="SettingsPath" type="s" access="read"/>
    <method name="NewMemo">
      <arg type="i" direction="out"/>
      <arg name="text" type="s" direction="in"/>
    </method>
    <method name="NewMemo">
      <arg type="i" direction="out"/>
      <arg name="utf8" type="ay" direction="in"/>
    </method>
    <method name="ListMemos">
      <arg type="a(iiiiis)" direction="out"/>
      <annotation name="org.qtproject.QtDBus.QtTypeName.Out0" value="QList&lt;kamiba::BusMemo&gt;"/>
    </method>
    <method name="ExportMemos">
      <arg type="s" direction="out"/>
    </method>
    <method name="Raise">
      <arg name="slot" type="i" direction="in"/>
    </method>
    <method name="RaiseAll">
    </method>
    <method name="ShowEditor">
    </method>
  </interface>
)xml";

}  // namespace

BusService::BusService(Program& program, EventGate& gate, QString settingsPath, QObject* parent)
    : QDBusVirtualObject(parent), program_(program), gate_(gate), settingsPath_(std::move(settingsPath)) {
    // A BusMemoList can be marshalled only after its types are registered, so this comes before
    // Start makes the object reachable.
    RegisterBusTypes();
}

// Go by the return value, not by why: when only the short name is taken, Start returns true and
// still fills why, as a notice.
bool BusService::Start(QString& why) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        why = QStringLiteral("no session bus: ") + bus.lastError().message();
        return false;
    }
    // The object comes before the names, so that a client that sees a name appear finds the object
    // behind it.
    if (!bus.registerVirtualObject(QString::fromLatin1(kBusPath), this)) {
        why = QStringLiteral("the bus object could not be registered");
        return false;
    }
    if (!bus.registerService(BusNameForSettings(settingsPath_))) {
        // Takes back the registration above, so that a failed Start leaves no object on the
        // connection.
        bus.unregisterObject(QString::fromLatin1(kBusPath));
        why = QStringLiteral("the bus name of this settings file is taken");
        return false;
    }
    // The short name goes to the first program of the session; one on another settings file does
    // without it and is still reached by the command line of its own file.
    if (!bus.registerService(QString::fromLatin1(kBusName))) {
        why = QStringLiteral("another program holds the bus name ") + QString::fromLatin1(kBusName) +
              QStringLiteral("; scripts reach this one as ") + BusNameForSettings(settingsPath_);
    }
    return true;
}

// False means that the error reply is already out, so callers just return. A call from inside the
// program has no sender to look up and passes.
bool BusService::CallerMayBeServed() const {
    if (!calledFromDBus()) return true;
    // A session bus belongs to one user, but its address may have been handed to another account:
    // serve only callers running as this user.
    const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
    // A failed lookup, for instance because the caller has left the bus, counts as a refusal.
    // Calls delivered during the lookup have put call_ back by now, so the error goes to the right
    // caller.
    if (uid.isValid() && uid.value() == static_cast<uint>(::getuid())) return true;
    sendErrorReply(QString::fromLatin1(kBusErrorDenied), QStringLiteral("kamiba serves only its own user"));
    return false;
}

template <typename F>
bool BusService::Serve(F&& f) {
    if (!CallerMayBeServed()) return false;
    // Deliver gives false when the gate does not take the event; f's results then keep the values
    // their caller set beforehand.
    if (!gate_.Deliver([&](EventSink&) { f(); })) {
        sendErrorReply(QString::fromLatin1(kBusErrorBusy),
                       QStringLiteral("kamiba has a dialog or menu open; close it and try again"));
        return false;
    }
    return true;
}

int BusService::NewMemo(const QString& text) {
    // A string from the bus is well-formed UTF-8 already (the bus checks it); length and NUL are not.
    return NewMemo(text.toUtf8());
}

// Gives the new slot, or -1 when the text or the caller is refused or the gate is closed. A bus
// caller gets its answer from sendErrorReply or from the callback below; the returned number
// serves direct calls.
int BusService::NewMemo(const QByteArray& utf8) {
    const CheckedText checked =
        CheckIncomingText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    if (checked.refusal != TextRefusal::None) {
        sendErrorReply(QString::fromLatin1(kBusErrorBadText),
                       QString::fromStdString(RefusalMessage(checked.refusal)));
        return -1;
    }
    int slot = -1;
    Serve([&] {
        // Answered once the memo's record is written, which may be after this call has returned.
        const bool fromBus = calledFromDBus();
        // Without this, AnswerMethod would reply with the slot at once and the callback would
        // answer the same call a second time.
        if (fromBus) setDelayedReply(true);
        // call_ points into handleMessage's stack frame, which may be gone when the callback runs,
        // so the callback holds its own copies of message and connection.
        const QDBusMessage call = fromBus ? message() : QDBusMessage();
        const QDBusConnection bus = fromBus ? connection() : QDBusConnection(QString());
        slot =
            AddMemoFromText(program_, checked.text, [fromBus, call, bus](int made, const FileResult& saved) {
                if (!fromBus) return;
                QDBusConnection out = bus;
                if (saved) {
                    out.send(call.createReply(made));
                } else {
                    // An error reply carries no return value, so the slot goes into the text: for
                    // slot 4 it begins "memo 4 was made".
                    out.send(call.createErrorReply(
                        QString::fromLatin1(kBusErrorNotSaved),
                        QStringLiteral("memo %1 was made, but the settings file could not be written: %2")
                            .arg(made)
                            .arg(QString::fromStdString(saved.Error().Describe()))));
                }
            });
    });
    return slot;
}

// The list is empty both when there are no memos and when the request was refused; on the bus the
// error reply tells the two apart.
BusMemoList BusService::ListMemos() {
    BusMemoList list;
    Serve([&] {
        // The qualifier is needed: inside the class, plain ListMemos would name this method, not
        // the free function.
        for (const MemoListing& m : kamiba::ListMemos(program_)) {
            list.push_back(BusMemo{m.slot, m.rect.left, m.rect.top, m.rect.width, m.rect.height,
                                   CoreTextToDisplay(m.text)});
        }
    });
    return list;
}

QString BusService::ExportMemos() {
    QString markdown;
    Serve([&] { markdown = CoreTextToDisplay(ExportMarkdown(kamiba::ListMemos(program_))); });
    return markdown;
}

void BusService::Raise(int slot) {
    bool found = true;
    // A refused request has been answered by Serve already; going on could send a second error for
    // the same call.
    if (!Serve([&] { found = RaiseMemo(program_, slot); })) return;
    if (!found) {
        sendErrorReply(QString::fromLatin1(kBusErrorNoMemo), QStringLiteral("no memo in slot %1").arg(slot));
    }
}

void BusService::RaiseAll() {
    Serve([&] { RaiseAllMemos(program_); });
}

void BusService::ShowEditor() {
    Serve([&] {
        ShowEditorForNewMemo(program_);
        ActivateEditor(program_);
    });
}

// The path is ignored, as one object with one interface is registered.
QString BusService::introspect(const QString&) const {
    return QString::fromLatin1(kInterfaceXml);
}

bool BusService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    // Lives only in this frame. call_ points to it while the call is answered, which is how
    // methods without a message parameter reach their caller.
    Call call{message, connection};
    // A method may wait on the bus (the caller's uid), and Qt may deliver another call meanwhile.
    Call* const outer = std::exchange(call_, &call);
    const QString interface = message.interface();
    bool answered = false;
    if (interface == QLatin1String(kPropertiesInterface)) {
        answered = AnswerProperties(call);
    } else if (interface.isEmpty()) {
        // D-Bus lets a caller leave the interface out. Member and signature then decide: Get with
        // "ss" matches no method and falls through to the properties.
        answered = AnswerMethod(call) || AnswerProperties(call);
    } else if (interface == QLatin1String(kBusInterface)) {
        answered = AnswerMethod(call);
        if (!answered) {
            // A known name with other argument types ends here too: Raise called with a string is
            // reported with signature 's'.
            call.connection.send(message.createErrorReply(
                QDBusError::UnknownMethod,
                QStringLiteral("No such method '%1' in interface '%2' at object path '%3' (signature '%4')")
                    .arg(message.member(), interface, message.path(), message.signature())));
            answered = true;
        }
    }
    // Has to run on every way out after the exchange above, or call_ would point to a dead frame.
    call_ = outer;
    return answered;
}

QDBusConnection BusService::connection() const {
    return call_ ? call_->connection : QDBusConnection(QString());
}

// The reference holds only while the call is being answered; copy the message to keep it longer.
const QDBusMessage& BusService::message() const {
    static const QDBusMessage none;
    return call_ ? call_->message : none;
}

void BusService::setDelayedReply(bool enable) const {
    if (call_) call_->delayed = enable;
}

// Marks the call as answered, so that Reply skips the return value the method still gives. Does
// nothing for a direct call.
void BusService::sendErrorReply(const QString& name, const QString& msg) const {
    if (!call_) return;
    call_->delayed = true;
    call_->connection.send(call_->message.createErrorReply(name, msg));
}

// The method runs as an argument of this call, before the body; as call is a reference to the
// object call_ points to, a delayed set by the method is seen here. An invalid value stands for a
// method without a result and gives an empty reply.
void BusService::Reply(const Call& call, const QVariant& value) const {
    if (call.delayed || !call.message.isReplyRequired()) return;
    call.connection.send(value.isValid() ? call.message.createReply(value) : call.message.createReply());
}

bool BusService::AnswerProperties(const Call& call) {
    const QString member = call.message.member();
    const QString signature = call.message.signature();
    const bool get = member == QLatin1String("Get") && signature == QLatin1String("ss");
    const bool getAll = member == QLatin1String("GetAll") && signature == QLatin1String("s");
    const bool set = member == QLatin1String("Set") && signature == QLatin1String("ssv");
    if (!get && !getAll && !set) return false;  // Qt answers "no such method"
    // The property tells where the user's memos are: refused as the methods are.
    if (!CallerMayBeServed()) return true;

    // The signature matched above guarantees the arguments: one for GetAll, two for Get, three for
    // Set. The name at index 1 is therefore read only after GetAll has returned.
    const QVariantList args = call.message.arguments();
    const QString interface = args.at(0).toString();
    const QString path = call.message.path();
    // An empty interface name is accepted and means this object's one interface.
    if (!interface.isEmpty() && interface != QLatin1String(kBusInterface)) {
        // errorString gives the D-Bus name of the error, not a text for people.
        sendErrorReply(QDBusError::errorString(QDBusError::UnknownInterface),
                       QStringLiteral("Interface %1 was not found in object %2").arg(interface, path));
        return true;
    }
    if (getAll) {
        QVariantMap all;
        all.insert(QString::fromLatin1(kSettingsPathProperty), settingsPath_);
        Reply(call, all);
        return true;
    }
    const QString name = args.at(1).toString();
    const QString fullName = QString::fromLatin1(kBusInterface) + u'.' + name;
    // Tested before set, so that a Set of an unknown name reports the unknown property, not a
    // read-only one.
    if (name != QLatin1String(kSettingsPathProperty)) {
        sendErrorReply(QDBusError::errorString(QDBusError::UnknownProperty),
                       QStringLiteral("Property %1 was not found in object %2").arg(fullName, path));
    } else if (set) {
        sendErrorReply(QDBusError::errorString(QDBusError::PropertyReadOnly),
                       QStringLiteral("Property %1 is read-only").arg(fullName));
    } else {
        // Get has to return a variant; without QDBusVariant the path would go out as a plain
        // string.
        Reply(call, QVariant::fromValue(QDBusVariant(settingsPath_)));
    }
    return true;
}

// Name and signature must both match, so args.at(0) exists and has the expected type. A new method
// needs a branch here and an entry in kInterfaceXml.
bool BusService::AnswerMethod(const Call& call) {
    const QString member = call.message.member();
    const QString signature = call.message.signature();
    const QVariantList args = call.message.arguments();
    const auto is = [&](const char* name, const char* types) {
        return member == QLatin1String(name) && signature == QLatin1String(types);
    };
    if (is("NewMemo", "s")) {
        Reply(call, NewMemo(args.at(0).toString()));
    } else if (is("NewMemo", "ay")) {
        // toByteArray picks the byte overload of NewMemo, as toString picks the string one above.
        Reply(call, NewMemo(args.at(0).toByteArray()));
    } else if (is("ListMemos", "")) {
        Reply(call, QVariant::fromValue(ListMemos()));
    } else if (is("ExportMemos", "")) {
        Reply(call, ExportMemos());
    } else if (is("Raise", "i")) {
        Raise(args.at(0).toInt());
        // Confirms success with an empty reply; after an error from Raise it sends nothing.
        Reply(call);
    } else if (is("RaiseAll", "")) {
        RaiseAll();
        Reply(call);
    } else if (is("ShowEditor", "")) {
        ShowEditor();
        Reply(call);
    } else {
        return false;
    }
    return true;
}

}  // namespace kamiba
