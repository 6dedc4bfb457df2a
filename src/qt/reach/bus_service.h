#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>

#include "qt/events/event_sink.h"
#include "qt/reach/bus_types.h"

// The program on the user's session bus: one object with one interface, for scripts and for the
// command line of a second start (kamiba --new, --list, --export, --raise).
namespace kamiba {

struct Program;

// The object on the bus. Every request runs through the event gate like a mouse or menu event, so
// none runs inside another handler or while a modal dialog is open; those are refused with an error
// that says why. Only callers of the user's own account are served, for the methods and the
// property alike: the object answers every message itself (Qt reads a property without saying who
// asks), and leaves only the introspection's frame to Qt.
class BusService final : public QDBusVirtualObject {
    Q_OBJECT

public:
    BusService(Program& program, EventGate& gate, QString settingsPath, QObject* parent = nullptr);

    // Registers the object and takes the bus name on the session bus; false with a reason when the
    // bus cannot be reached or another program holds the name.
    bool Start(QString& why);

    // The property SettingsPath: the settings file this program keeps, as an absolute path.
    QString SettingsPath() const { return settingsPath_; }

    // The interface's methods, also called directly (then as from inside the program).
    int NewMemo(const QString& text);
    // The same with the text as UTF-8 bytes (signature ay): a leading U+FEFF reaches the memo,
    // which the bus library drops from a string.
    int NewMemo(const QByteArray& utf8);
    BusMemoList ListMemos();
    QString ExportMemos();
    void Raise(int slot);
    void RaiseAll();
    void ShowEditor();

    // The interface as introspection lists it; Qt adds the standard interfaces around it.
    QString introspect(const QString& path) const override;
    // Answers a call to the object: the interface's methods and the properties; false leaves the
    // message to Qt (introspection, unknown interfaces).
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

protected:
    // The call being answered, with the meaning a slot has from QDBusContext: whether a method runs
    // for a bus call at all, its message and connection, and a reply sent later or an error sent now
    // in place of the return value.
    bool calledFromDBus() const { return call_ != nullptr; }
    QDBusConnection connection() const;
    const QDBusMessage& message() const;
    void setDelayedReply(bool enable) const;
    void sendErrorReply(const QString& name, const QString& msg = QString()) const;

private:
    // Whether the caller runs as this user (or the call comes from inside); else an error reply.
    bool CallerMayBeServed() const;
    // Runs f through the gate when the caller may be served; false after an error reply.
    template <typename F>
    bool Serve(F&& f);

    struct Call {
        QDBusMessage message;
        QDBusConnection connection;
        bool delayed = false;
    };

    // Sends the reply of the call now being answered, unless the method replied otherwise.
    void Reply(const Call& call, const QVariant& value = QVariant()) const;
    // Answers Get, GetAll and Set of the properties; false when the member is none of them.
    bool AnswerProperties(const Call& call);
    // Runs the method the call names; false when the interface has none of that name and signature.
    bool AnswerMethod(const Call& call);

    Program& program_;
    EventGate& gate_;
    QString settingsPath_;
    // The bus call being answered, while handleMessage runs.
    Call* call_ = nullptr;
};

}  // namespace kamiba
