#!/usr/bin/python3
"""A StatusNotifierWatcher for the tests: owns org.kde.StatusNotifierWatcher on the session
bus and writes each item that registers, one bus name a line, to the file given as argument.
It prints "pret" once the name is owned."""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NOM = "org.kde.StatusNotifierWatcher"


class Watcher(dbus.service.Object):
    def __init__(self, bus, fichier):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.fichier = fichier

    @dbus.service.method(NOM, in_signature="s", out_signature="", sender_keyword="emetteur")
    def RegisterStatusNotifierItem(self, service, emetteur=None):
        with open(self.fichier, "a", encoding="utf-8") as f:
            f.write(service + "\n")

    @dbus.service.method(NOM, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, service):
        pass


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    nom = dbus.service.BusName(NOM, bus, do_not_queue=True)
    watcher = Watcher(bus, sys.argv[1])
    print("pret", flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
