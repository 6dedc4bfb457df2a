#!/usr/bin/python3
"""A desktop's tray as the StatusNotifierItem protocol has it, reduced to its watcher: it takes the
names of the items that register and writes each as "bus-name object-path" on a line of the file
given, for the test to read the item's properties and menu."""
import sys

from gi.repository import Gio, GLib

WATCHER = """<node><interface name="org.kde.StatusNotifierWatcher">
<method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
<method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
<property name="RegisteredStatusNotifierItems" type="as" access="read"/>
<property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
<property name="ProtocolVersion" type="i" access="read"/>
</interface></node>"""

items = []
out = open(sys.argv[1], "w", encoding="utf-8")


def call(connection, sender, path, interface, method, parameters, invocation):
    if method == "RegisterStatusNotifierItem":
        # An item gives its object path, or its bus name for the default path.
        service = parameters.unpack()[0]
        path = service if service.startswith("/") else "/StatusNotifierItem"
        items.append(sender + path)
        out.write(sender + " " + path + "\n")
        out.flush()
    invocation.return_value(None)


def get_property(connection, sender, path, interface, name):
    return {
        "RegisteredStatusNotifierItems": GLib.Variant("as", items),
        "IsStatusNotifierHostRegistered": GLib.Variant("b", True),
        "ProtocolVersion": GLib.Variant("i", 0),
    }[name]


def acquired(connection, name):
    interface = Gio.DBusNodeInfo.new_for_xml(WATCHER).interfaces[0]
    connection.register_object("/StatusNotifierWatcher", interface, call, get_property, None)


Gio.bus_own_name(Gio.BusType.SESSION, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE,
                 acquired, None, lambda *_: sys.exit("the watcher's name is taken"))
GLib.MainLoop().run()
