/*
 * Serves the memo requests that arrive over the user's session bus. Start puts the object and its
 * names on the bus; after that Qt calls the slots, and their work on the program goes through
 * Serve, which checks the caller and then asks the event gate to run it. The slots' lambdas write
 * results into locals that are returned once Serve is back. A refusal is sent as an error reply,
 * after which Qt ignores the slot's return value. NewMemo differs in that its reply waits until
 * the memo has been saved.
 */
#include "qt/bus_service.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include "app/reach.h"
#include "model/memo_set.h"
#include "qt/convert.h"
#include "qt/memo_reach.h"

namespace kamiba {

BusService::BusService(Program& program, EventGate& gate, QString settingsPath, QObject* parent)
    : QObject(parent), program_(program), gate_(gate), settingsPath_(std::move(settingsPath)) {
    // Qt D-Bus has to know custom types such as BusMemoList before it can carry them, so this
    // comes before Start exports the slots.
    RegisterBusTypes();
}

bool BusService::Start(QString& why) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        why = QStringLiteral("no session bus: ") + bus.lastError().message();
        return false;
    }
    // The object is registered before any name is taken, so a caller that sees the name finds the
    // object behind it. If the settings file's own name cannot be had, the object is taken off
    // again.
    if (!bus.registerObject(QString::fromLatin1(kBusPath), this,
                            QDBusConnection::ExportScriptableSlots |
                                QDBusConnection::ExportScriptableProperties |
                                QDBusConnection::ExportAllProperties)) {
        why = QStringLiteral("the bus object could not be registered");
        return false;
    }
    if (!bus.registerService(BusNameForSettings(settingsPath_))) {
        bus.unregisterObject(QString::fromLatin1(kBusPath));
        why = QStringLiteral("the bus name of this settings file is taken");
        return false;
    }
    // The short name goes to the first program of the session; one on another settings file does
    // without it and is still reached by the command line of its own file.
    if (!bus.registerService(QString::fromLatin1(kBusName))) {
        // Here why is filled although Start still returns true: it is a notice for the caller, not
        // a failure.
        why = QStringLiteral("another program holds the bus name ") + QString::fromLatin1(kBusName) +
              QStringLiteral("; scripts reach this one as ") + BusNameForSettings(settingsPath_);
    }
    return true;
}

bool BusService::CallerMayBeServed() const {
    // A direct call from inside the program has no bus message, so message() and connection() may
    // not be used for it.
    if (!calledFromDBus()) return true;
    // A session bus belongs to one user, but its address may have been handed to another account:
    // serve only callers running as this user.
    const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
    // When the bus gives no valid user id, the caller is refused like a stranger.
    if (uid.isValid() && uid.value() == static_cast<uint>(::getuid())) return true;
    sendErrorReply(QString::fromLatin1(kBusErrorDenied), QStringLiteral("kamiba serves only its own user"));
    return false;
}

// The lambdas capture the slots' locals by reference, so f has to run before Deliver returns and
// must not be kept for later. When the gate turns it down, f has not run and the locals keep their
// starting values.
template <typename F>
bool BusService::Serve(F&& f) {
    if (!CallerMayBeServed()) return false;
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
        // The delayed reply is set before the memo is added, so that the callback may answer at
        // once or later. The message and connection are copied because Qt's call context holds
        // only while the slot runs.
        if (fromBus) setDelayedReply(true);
        const QDBusMessage call = fromBus ? message() : QDBusMessage();
        const QDBusConnection bus = fromBus ? connection() : QDBusConnection(QString());
        slot =
            AddMemoFromText(program_, checked.text, [fromBus, call, bus](int made, const FileResult& saved) {
                if (!fromBus) return;
                QDBusConnection out = bus;
                if (saved) {
                    out.send(call.createReply(made));
                } else {
                    // The memo exists even though the caller gets an error, so a blind retry would
                    // add a second one. The fault's text is filled in last, so a "%1" inside it is
                    // not taken for a placeholder.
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

BusMemoList BusService::ListMemos() {
    BusMemoList list;
    Serve([&] {
        // The qualified name is needed: inside the class, plain ListMemos would mean this slot.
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
    // When Serve fails it has already sent an error, so returning here keeps a second reply from
    // going out for the same call.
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

}  // namespace kamiba
