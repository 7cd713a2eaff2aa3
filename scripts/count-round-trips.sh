#!/usr/bin/env bash
# Counts what the UI thread waits on the X server for between exec and the map of the first
# top-level window: its poll() calls (each blocking read of a reply), and the calls to the
# Xlib requests that always wait for one (XInternAtom, XAllocColor, XSync). The program runs
# on a private Xvfb with a fresh HOME holding 100 reminders, as bench/demarrage.cpp starts it,
# under a preloaded counter built here; plain `wish` showing one label runs the same way.
# Counts do not depend on the machine's load.
#   scripts/count-round-trips.sh [path/to/qova-memo] [runs]
set -euo pipefail
QOVA=$(realpath "${1:-build-bench/qova-memo}")
TOURS=${2:-3}
source "$(dirname "$0")/ecran-prive.sh"

# Xlib is loaded privately with the desktop module: its functions are looked up in it by name.
cat >"$travail/compteur.c" <<'C'
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

static int attentes, atomes, couleurs, syncs, fini;

static void* xlib(const char* nom) {
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    return dlsym(lib ? lib : RTLD_NEXT, nom);
}

#define COMPTER(type, nom, compteur, proto, args)            \
    type nom proto {                                         \
        static type(*vrai) proto;                            \
        if (!vrai) vrai = (type(*) proto)xlib(#nom);         \
        if (!fini) compteur++;                               \
        return vrai args;                                    \
    }
COMPTER(Atom, XInternAtom, atomes, (Display * d, const char* n, Bool s), (d, n, s))
COMPTER(Status, XAllocColor, couleurs, (Display * d, Colormap c, XColor* x), (d, c, x))
COMPTER(int, XSync, syncs, (Display * d, Bool b), (d, b))

int poll(struct pollfd* fds, nfds_t n, int delai) {
    static int (*vrai)(struct pollfd*, nfds_t, int);
    if (!vrai) vrai = (int (*)(struct pollfd*, nfds_t, int))dlsym(RTLD_NEXT, "poll");
    if (!fini && gettid() == getpid()) attentes++;
    return vrai(fds, n, delai);
}

int XMapWindow(Display* d, Window w) {
    static int (*vrai)(Display*, Window);
    static Status (*arbre)(Display*, Window, Window*, Window*, Window**, unsigned*);
    if (!vrai) vrai = (int (*)(Display*, Window))xlib("XMapWindow");
    if (!arbre) arbre = (Status(*)(Display*, Window, Window*, Window*, Window**, unsigned*))xlib("XQueryTree");
    if (!fini) {
        const int avant = attentes;
        Window racine, parent, *enfants = NULL;
        unsigned n;
        if (arbre(d, w, &racine, &parent, &enfants, &n) && parent == racine) {
            fini = 1;
            FILE* f = fopen(getenv("COMPTES"), "w");
            fprintf(f, "poll %d XInternAtom %d XAllocColor %d XSync %d\n", avant, atomes,
                    couleurs, syncs);
            fclose(f);
        }
        attentes = avant;  // the tree query above is the counter's own
        free(enfants);
    }
    return vrai(d, w);
}
C
cc -shared -fPIC -o "$travail/compteur.so" "$travail/compteur.c" -ldl

ecran_prive
maison_de_cent_rappels
printf 'label .l -text {QOVA Zozo}\npack .l\n' >"$travail/label.tcl"

for _ in $(seq "$TOURS"); do
  for programme in "$QOVA run" "wish $travail/label.tcl"; do
    : >"$travail/comptes"
    COMPTES=$travail/comptes LD_PRELOAD=$travail/compteur.so $programme >/dev/null 2>&1 &
    prog=$!
    timeout 30 xdotool search --sync --onlyvisible --name '.' >/dev/null
    kill "$prog"
    wait "$prog" || true
    prog=
    printf '%s: %s\n' "${programme%% *}" "$(cat "$travail/comptes")"
  done
done
