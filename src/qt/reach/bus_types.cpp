/*
 * Converts BusMemo to and from its D-Bus structure, names the bus entry of a settings file and
 * registers the types. Both operators must keep the same field order.
 */
#include "qt/reach/bus_types.h"

#include <QDBusMetaType>
#include <QFile>

#include "qt/desktop/settings_path.h"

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
    // The std::string argument selects the other overload, so this does not call itself.
    return QString::fromStdString(BusNameForSettings(QFile::encodeName(settingsPath).toStdString()));
}

void RegisterBusTypes() {
    qDBusRegisterMetaType<BusMemo>();
    qDBusRegisterMetaType<BusMemoList>();
}

}  // namespace kamiba
