#!/usr/bin/python3
"""A desktop notification server for the tests, on the session bus it is started on.

Each Notify and CloseNotification call is appended to the journal file (argv[1]) as one JSON
line. The test makes the server emit ActionInvoked, as a user's click would, by calling the
method Invoquer(id, key) of the interface org.qova.Test. Capabilities beyond "actions" and
"body" are given as further arguments ("body-markup").
"""
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NOM = "org.freedesktop.Notifications"
CHEMIN = "/org/freedesktop/Notifications"


class Serveur(dbus.service.Object):
    def __init__(self, bus, journal, capacites):
        super().__init__(bus, CHEMIN)
        self.journal = journal
        self.capacites = ["actions", "body"] + capacites
        self.dernier = 0

    def noter(self, entree):
        with open(self.journal, "a", encoding="utf-8") as f:
            f.write(json.dumps(entree, ensure_ascii=False) + "\n")

    @dbus.service.method(NOM, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, application, remplace, icone, resume, corps, actions, indices, delai):
        self.dernier += 1
        self.noter({
            "appel": "Notify", "id": self.dernier, "application": str(application),
            "icone": str(icone), "resume": str(resume), "corps": str(corps),
            "actions": [str(a) for a in actions],
            "urgence": int(indices["urgency"]) if "urgency" in indices else None,
        })
        return self.dernier

    @dbus.service.method(NOM, in_signature="u")
    def CloseNotification(self, id):
        self.noter({"appel": "CloseNotification", "id": int(id)})

    @dbus.service.method(NOM, out_signature="as")
    def GetCapabilities(self):
        return self.capacites

    @dbus.service.method(NOM, out_signature="ssss")
    def GetServerInformation(self):
        return ("test", "qova", "1", "1.2")

    @dbus.service.signal(NOM, signature="us")
    def ActionInvoked(self, id, cle):
        pass

    @dbus.service.method("org.qova.Test", in_signature="us")
    def Invoquer(self, id, cle):
        self.ActionInvoked(id, cle)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    serveur = Serveur(bus, sys.argv[1], sys.argv[2:])
    nom = dbus.service.BusName(NOM, bus, do_not_queue=True)
    # The test waits for this line before it starts the program.
    print("pret", flush=True)
    GLib.MainLoop().run()
    del serveur, nom


if __name__ == "__main__":
    main()
