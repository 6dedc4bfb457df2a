/*
 * Streams memo records to and from D-Bus, where both operators must keep the six fields in one
 * order because the wire structure carries no field names, and derives a bus name from a settings
 * path.
 */
#include "qt/bus_types.h"

#include <QCryptographicHash>
#include <QDBusMetaType>

namespace kamiba {

QDBusArgument& operator<<(QDBusArgument& arg, const BusMemo& memo) {
    arg.beginStructure();
    arg << memo.slot << memo.left << memo.top << memo.width << memo.height << memo.text;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, BusMemo& memo) {
    arg.beginStructure();
    arg >> memo.slot >> memo.left >> memo.top >> memo.width >> memo.height >> memo.text;
    arg.endStructure();
    return arg;
}

QString BusNameForSettings(const QString& settingsPath) {
    const QByteArray digest = QCryptographicHash::hash(settingsPath.toUtf8(), QCryptographicHash::Sha256);
    // The first 8 bytes give 16 hex digits; the "f" precedes them because an element of such a bus
    // name may not begin with a digit.
    return QString::fromLatin1(kBusName) + QStringLiteral(".f") + QString::fromLatin1(digest.left(8).toHex());
}

void RegisterBusTypes() {
    qDBusRegisterMetaType<BusMemo>();
    qDBusRegisterMetaType<BusMemoList>();
}

}  // namespace kamiba
