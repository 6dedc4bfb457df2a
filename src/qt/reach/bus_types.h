#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>

// The names and the memo record of the program's object on the session bus, shared by the program
// and the command line's client. Qt Core and Qt D-Bus only.
namespace kamiba {

inline constexpr char kBusName[] = "org.kamiba.Memos";
inline constexpr char kBusPath[] = "/org/kamiba/Memos";
inline constexpr char kBusInterface[] = "org.kamiba.Memos";
// The name that only the program keeping this settings file (an absolute path as
// ComparableSettingsPath gives it) holds beside kBusName: org.kamiba.Memos.f and 16 hex digits of
// the path's SHA-256. The command line talks to it, so that a start on another file never reaches a
// program that keeps other memos.
QString BusNameForSettings(const QString& settingsPath);

// Error names of the interface.
inline constexpr char kBusErrorBusy[] = "org.kamiba.Memos.Error.Busy";
inline constexpr char kBusErrorBadText[] = "org.kamiba.Memos.Error.BadText";
inline constexpr char kBusErrorNoMemo[] = "org.kamiba.Memos.Error.NoMemo";
inline constexpr char kBusErrorDenied[] = "org.kamiba.Memos.Error.Denied";
inline constexpr char kBusErrorNotSaved[] = "org.kamiba.Memos.Error.NotSaved";

// One memo of ListMemos: (slot, left, top, width, height, text), geometry in twips.
struct BusMemo {
    int slot = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    QString text;
};
using BusMemoList = QList<BusMemo>;

QDBusArgument& operator<<(QDBusArgument& arg, const BusMemo& memo);
const QDBusArgument& operator>>(const QDBusArgument& arg, BusMemo& memo);

// Registers BusMemo with the meta-type system; call before a list goes over the bus.
void RegisterBusTypes();

}  // namespace kamiba

Q_DECLARE_METATYPE(kamiba::BusMemo)
