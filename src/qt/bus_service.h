#pragma once

#include <QDBusContext>
#include <QObject>
#include <QString>

#include "qt/bus_types.h"
#include "qt/event_sink.h"

// The program on the user's session bus: one object with one interface, for scripts and for the
// command line of a second start (kamiba --new, --list, --export, --raise).
namespace kamiba {

struct Program;

// The object on the bus. Every request runs through the event gate like a mouse or menu event, so
// none runs inside another handler or while a modal dialog is open; those are refused with an error
// that says why. Only callers of the user's own account are served.
class BusService final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kamiba.Memos")
    // The settings file this program keeps, as an absolute path.
    Q_PROPERTY(QString SettingsPath READ SettingsPath)

public:
    BusService(Program& program, EventGate& gate, QString settingsPath, QObject* parent = nullptr);

    // Registers the object and takes the bus name on the session bus; false with a reason when the
    // bus cannot be reached or another program holds the name.
    bool Start(QString& why);

    // Qt reads a property without telling who asks, so another user's caller gets it too.
    QString SettingsPath() const { return settingsPath_; }

public Q_SLOTS:
    Q_SCRIPTABLE int NewMemo(const QString& text);
    // The same with the text as UTF-8 bytes (signature ay): a leading U+FEFF reaches the memo,
    // which the bus library drops from a string.
    Q_SCRIPTABLE int NewMemo(const QByteArray& utf8);
    Q_SCRIPTABLE kamiba::BusMemoList ListMemos();
    Q_SCRIPTABLE QString ExportMemos();
    Q_SCRIPTABLE void Raise(int slot);
    Q_SCRIPTABLE void RaiseAll();
    Q_SCRIPTABLE void ShowEditor();

private:
    // Whether the caller runs as this user (or the call comes from inside); else an error reply.
    bool CallerMayBeServed() const;
    // Runs f through the gate when the caller may be served; false after an error reply.
    template <typename F>
    bool Serve(F&& f);

    Program& program_;
    EventGate& gate_;
    QString settingsPath_;
};

}  // namespace kamiba
