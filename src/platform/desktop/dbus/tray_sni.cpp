/*
 * Shows an icon in the desktop's notification area by answering D-Bus calls about it and its menu.
 * Construction gathers what can fail early: the icon file, the session bus, the parsed interfaces
 * and a private GLib context. `executer` then turns its caller into the tray thread, which exports
 * the two objects, registers the item and runs the loop until `quitter`. Method calls reach
 * `appel` and property reads reach `propriete`, both on the `Etat` passed as a raw pointer; clicks
 * leave as command words through `sur_commande`. `relire_menu` raises the atomic revision and
 * signals it, so that the desktop reads the labels again.
 */
#include "platform/desktop/dbus/tray_sni.h"

#include <gio/gio.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace qova::platform {
namespace {

// The item is registered by bus name alone, so the desktop looks for it at this conventional path.
constexpr const char* CHEMIN_ITEM = "/StatusNotifierItem";
// Free to choose, since the desktop learns it from the item's "Menu" property.
constexpr const char* CHEMIN_MENU = "/MenuBar";
constexpr const char* WATCHER = "org.kde.StatusNotifierWatcher";
// Bounds the registration call only: a watcher silent for 5 seconds makes `publier` throw, and the
// tray is then reported unavailable.
constexpr int DELAI_WATCHER_MS = 5000;

// `publier` picks the interfaces by position, the item at 0 and the menu at 1, so their order here
// matters. GDBus checks incoming arguments against these signatures before calling `appel`, which
// unpacks them without checking again: a type changed here must change there too.
constexpr const char* INTROSPECTION = R"xml(<node>
 <interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconThemePath" type="s" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <method name="ContextMenu"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
  <method name="Activate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
  <method name="Scroll"><arg type="i" direction="in"/><arg type="s" direction="in"/></method>
 </interface>
 <interface name="com.canonical.dbusmenu">
  <property name="Version" type="u" access="read"/>
  <property name="TextDirection" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconThemePath" type="as" access="read"/>
  <method name="GetLayout">
   <arg type="i" direction="in"/><arg type="i" direction="in"/><arg type="as" direction="in"/>
   <arg type="u" direction="out"/><arg type="(ia{sv}av)" direction="out"/>
  </method>
  <method name="GetGroupProperties">
   <arg type="ai" direction="in"/><arg type="as" direction="in"/>
   <arg type="a(ia{sv})" direction="out"/>
  </method>
  <method name="GetProperty">
   <arg type="i" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/>
  </method>
  <method name="Event">
   <arg type="i" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="in"/>
   <arg type="u" direction="in"/>
  </method>
  <method name="EventGroup"><arg type="a(isvu)" direction="in"/><arg type="ai" direction="out"/></method>
  <method name="AboutToShow"><arg type="i" direction="in"/><arg type="b" direction="out"/></method>
  <method name="AboutToShowGroup">
   <arg type="ai" direction="in"/><arg type="ai" direction="out"/><arg type="ai" direction="out"/>
  </method>
  <signal name="LayoutUpdated"><arg type="u"/><arg type="i"/></signal>
  <signal name="ItemsPropertiesUpdated"><arg type="a(ia{sv})"/><arg type="a(ias)"/></signal>
 </interface>
</node>)xml";

// One entry of the published menu: a command word, or a separator. Ids start at 1; 0 is the
// root.
struct Element {
    int id;
    // `mot` is the command handed to the application, `cle` the key its label is looked up by.
    // Both are empty for a separator.
    std::string mot, cle;
    bool separateur() const { return mot.empty(); }
};

// Ids follow the position in the list, separators included: if "parametres" gets id 3, the
// separator after it gets 4 and the next word 5.
std::vector<Element> elements() {
    std::vector<Element> out;
    for (const auto& [mot, cle] : MENU) {
        out.push_back({static_cast<int>(out.size()) + 1, std::string(mot), std::string(cle)});
        if (mot == "parametres" || mot == "apropos")
            out.push_back({static_cast<int>(out.size()) + 1, "", ""});
    }
    return out;
}

// Compares the first eight bytes with the PNG signature; the rest of the image is not decoded. A
// missing file or one shorter than eight bytes leaves the stream in failure, hence false.
bool est_png(const std::filesystem::path& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    char signature[8] = {};
    f.read(signature, sizeof signature);
    return f && std::string_view(signature, 8) == "\x89PNG\r\n\x1a\n";
}

}  // namespace

// GDBus keeps a bare pointer to this object while the two objects are exported, so it must outlive
// their withdrawal by `retirer`. The callbacks it holds run on the tray thread.
struct TrayIcone::Etat {
    std::filesystem::path icone;
    SurCommande sur_commande;
    TexteMenu texte_menu;
    std::string titre;
    std::shared_ptr<spdlog::logger> journal;
    // Built once and never changed afterwards, so the pointers `element` returns stay valid and
    // ids keep their meaning. Only the labels vary.
    std::vector<Element> menu = elements();

    GDBusConnection* bus = nullptr;
    GDBusNodeInfo* noeud = nullptr;
    GMainContext* contexte = nullptr;
    GMainLoop* boucle = nullptr;
    // Registration ids; 0 means not exported, which `retirer` relies on after a partial
    // publication.
    guint objet_item = 0, objet_menu = 0;
    std::string nom_bus;
    // True until a publication fails. Atomic, like `revision`, because the tray thread and the
    // application's threads may both use it.
    std::atomic<bool> disponible{true};
    std::atomic<unsigned> revision{1};

    // Each pointer is tested because a constructor that throws midway leaves the later ones null.
    // The exported objects are not withdrawn here: `boucle_tray` does that before it returns.
    ~Etat() {
        if (boucle) g_main_loop_unref(boucle);
        if (contexte) g_main_context_unref(contexte);
        if (noeud) g_dbus_node_info_unref(noeud);
        if (bus) g_object_unref(bus);
    }

    // Null for an unknown id, and for 0, since the root has no entry in the list.
    const Element* element(int id) const {
        for (const auto& e : menu)
            if (e.id == id) return &e;
        return nullptr;
    }

    // An exception from the application stops here, so the desktop still gets its normal reply to
    // the click and the loop goes on.
    void commande(const std::string& mot) {
        try {
            sur_commande(mot);
        } catch (const std::exception& erreur) {
            journal->warn("commande du menu perdue : {}", erreur.what());
        }
    }

    // Returns a floating reference, which the container or reply it is put into takes over; a
    // caller that keeps it must sink it. The label is asked for at each call, so a change of
    // language shows as soon as the desktop reads the menu again.
    GVariant* proprietes(const Element& e) const {
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
        if (e.separateur()) {
            g_variant_builder_add(&b, "{sv}", "type", g_variant_new_string("separator"));
        } else {
            g_variant_builder_add(&b, "{sv}", "label",
                                  g_variant_new_string(texte_menu(e.cle).c_str()));
            g_variant_builder_add(&b, "{sv}", "enabled", g_variant_new_boolean(TRUE));
            g_variant_builder_add(&b, "{sv}", "visible", g_variant_new_boolean(TRUE));
        }
        return g_variant_builder_end(&b);
    }

    // An entry in the protocol's recursive form: id, properties, children. The children are always
    // an empty array, the menu having a single level.
    GVariant* disposition(const Element& e) const {
        return g_variant_new("(i@a{sv}@av)", e.id, proprietes(e),
                             g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0));
    }

    // The whole menu under the root; an item asked for on its own comes alone.
    GVariant* get_layout(int parent) const {
        // Ids start at 1, so 0 falls through to the whole menu, and so does an unknown id. The
        // requested depth and property names are not read.
        if (const Element* e = element(parent))
            return g_variant_new("(u@(ia{sv}av))", revision.load(), disposition(*e));
        GVariantBuilder enfants;
        g_variant_builder_init(&enfants, G_VARIANT_TYPE("av"));
        for (const auto& e : menu) g_variant_builder_add(&enfants, "v", disposition(e));
        GVariantBuilder racine;
        g_variant_builder_init(&racine, G_VARIANT_TYPE("a{sv}"));
        // Tells the desktop that the root has children to display.
        g_variant_builder_add(&racine, "{sv}", "children-display", g_variant_new_string("submenu"));
        return g_variant_new("(u(i@a{sv}@av))", revision.load(), 0, g_variant_builder_end(&racine),
                             g_variant_builder_end(&enfants));
    }

    // Walks the menu rather than the request: the answer follows menu order, a repeated id yields
    // one entry and an unknown one yields none. With ids 3, 99, 3 and no entry 99, only entry 3
    // comes back.
    GVariant* group_properties(GVariant* ids) const {
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("a(ia{sv})"));
        const gsize n = g_variant_n_children(ids);
        for (const auto& e : menu) {
            // An empty list asks for every entry.
            bool demande = n == 0;
            for (gsize i = 0; i < n && !demande; ++i) {
                gint32 id = 0;
                g_variant_get_child(ids, i, "i", &id);
                demande = id == e.id;
            }
            if (demande) g_variant_builder_add(&b, "(i@a{sv})", e.id, proprietes(e));
        }
        return g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&b));
    }

    // Whether the event was for a known item; "clicked" on a word hands it to the controller.
    bool evenement(int id, const char* nom) {
        const Element* e = element(id);
        // The root is a valid target although it has no entry; its events are accepted and do
        // nothing.
        if (!e && id != 0) return false;
        // Other events, such as hovering, and those on a separator are accepted without effect.
        if (e && !e->separateur() && std::string_view(nom) == "clicked") commande(e->mot);
        return true;
    }

    // Handles the events in order and collects the ids that were not found; one bad id does not
    // stop the others.
    GVariant* event_group(GVariant* evenements) {
        GVariantBuilder erreurs;
        g_variant_builder_init(&erreurs, G_VARIANT_TYPE("ai"));
        GVariantIter iter;
        g_variant_iter_init(&iter, evenements);
        gint32 id = 0;
        const gchar* nom = nullptr;
        // `&s` borrows the name from `evenements`, so there is nothing to free between turns. The
        // null pointers skip the event's data and timestamp.
        while (g_variant_iter_next(&iter, "(i&svu)", &id, &nom, nullptr, nullptr))
            if (!evenement(id, nom)) g_variant_builder_add(&erreurs, "i", id);
        return g_variant_new("(@ai)", g_variant_builder_end(&erreurs));
    }

    GVariant* propriete_item(std::string_view nom) const {
        if (nom == "Category") return g_variant_new_string("ApplicationStatus");
        if (nom == "Id") return g_variant_new_string("qova-memo");
        if (nom == "Title") return g_variant_new_string(titre.c_str());
        if (nom == "Status") return g_variant_new_string("Active");
        if (nom == "WindowId") return g_variant_new_int32(0);
        // The icon is given as a name and a directory to search: "/opt/memo/icone.png" becomes
        // "icone" here and "/opt/memo" in "IconThemePath".
        if (nom == "IconName") return g_variant_new_string(icone.stem().c_str());
        if (nom == "IconThemePath") return g_variant_new_string(icone.parent_path().c_str());
        // False so that a plain click calls "Activate" instead of opening the menu.
        if (nom == "ItemIsMenu") return g_variant_new_boolean(FALSE);
        if (nom == "Menu") return g_variant_new_object_path(CHEMIN_MENU);
        if (nom == "ToolTip")
            return g_variant_new("(s@a(iiay)ss)", "",
                                 g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                                 titre.c_str(), "");
        // Null makes `propriete` report an unknown property.
        return nullptr;
    }

    GVariant* propriete_menu(std::string_view nom) const {
        if (nom == "Version") return g_variant_new_uint32(3);
        if (nom == "TextDirection") return g_variant_new_string("ltr");
        if (nom == "Status") return g_variant_new_string("normal");
        if (nom == "IconThemePath") return g_variant_new_strv(nullptr, 0);
        return nullptr;
    }
};

namespace {

using Etat = TrayIcone::Etat;

// Serves both interfaces, whose method names do not overlap. Every path must answer exactly once,
// because returning a value or an error consumes `invocation`.
void appel(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* methode,
           GVariant* parametres, GDBusMethodInvocation* invocation, gpointer donnees) {
    auto& e = *static_cast<Etat*>(donnees);
    const std::string_view m = methode;
    try {
        if (m == "Activate") {
            e.commande("afficher");  // the default item
            g_dbus_method_invocation_return_value(invocation, nullptr);
        } else if (m == "ContextMenu" || m == "SecondaryActivate" || m == "Scroll") {
            // Acknowledged without action: the desktop draws the menu itself from the exported
            // layout.
            g_dbus_method_invocation_return_value(invocation, nullptr);
        } else if (m == "GetLayout") {
            gint32 parent = 0;
            g_variant_get_child(parametres, 0, "i", &parent);
            g_dbus_method_invocation_return_value(invocation, e.get_layout(parent));
        } else if (m == "GetGroupProperties") {
            GVariant* ids = g_variant_get_child_value(parametres, 0);
            g_dbus_method_invocation_return_value(invocation, e.group_properties(ids));
            g_variant_unref(ids);
        } else if (m == "GetProperty") {
            gint32 id = 0;
            const gchar* nom = nullptr;
            g_variant_get(parametres, "(i&s)", &id, &nom);
            const Element* el = e.element(id);
            // Sinking the floating dictionary gives this branch a reference of its own to release.
            // The value looked up holds its own reference too, so it survives the release of
            // `props`.
            GVariant* props = el ? g_variant_ref_sink(e.proprietes(*el)) : nullptr;
            GVariant* valeur = props ? g_variant_lookup_value(props, nom, nullptr) : nullptr;
            if (props) g_variant_unref(props);
            // The lookup has removed the variant wrapper, and the reply's signature wants one, so
            // the value is wrapped again. The root and unknown ids end in the error below.
            if (valeur)
                g_dbus_method_invocation_return_value(
                    invocation, g_variant_new("(@v)", g_variant_new_variant(valeur)));
            else
                g_dbus_method_invocation_return_dbus_error(
                    invocation, "com.canonical.dbusmenu.Error", "propriété inconnue");
            if (valeur) g_variant_unref(valeur);
        } else if (m == "Event") {
            gint32 id = 0;
            const gchar* nom = nullptr;
            g_variant_get(parametres, "(i&svu)", &id, &nom, nullptr, nullptr);
            if (e.evenement(id, nom))
                g_dbus_method_invocation_return_value(invocation, nullptr);
            else
                g_dbus_method_invocation_return_dbus_error(
                    invocation, "com.canonical.dbusmenu.Error", "élément inconnu");
        } else if (m == "EventGroup") {
            GVariant* evenements = g_variant_get_child_value(parametres, 0);
            g_dbus_method_invocation_return_value(invocation, e.event_group(evenements));
            g_variant_unref(evenements);
        } else if (m == "AboutToShow") {
            // False means no refresh is needed before opening: label changes are announced by
            // `relire_menu`.
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
        } else {  // AboutToShowGroup
            g_dbus_method_invocation_return_value(
                invocation,
                g_variant_new("(@ai@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                              g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
        }
    } catch (const std::exception& erreur) {
        // Reached when building an answer throws, for instance in `texte_menu`. The answer is
        // built before it is sent, so `invocation` is still unused here.
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                                   erreur.what());
    }
}

GVariant* propriete(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                    const gchar* nom, GError** erreur, gpointer donnees) {
    const auto& e = *static_cast<const Etat*>(donnees);
    // The interface must decide, because "Status" and "IconThemePath" exist in both with different
    // values, and even different types for the latter.
    GVariant* valeur = std::string_view(interface) == "com.canonical.dbusmenu"
                           ? e.propriete_menu(nom)
                           : e.propriete_item(nom);
    if (!valeur)
        g_set_error(erreur, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "propriété inconnue");
    return valeur;
}

// No setter, as all the properties are read-only.
const GDBusInterfaceVTable VTABLE = {appel, propriete, nullptr, {}};

// A GError as a C++ exception, freeing it.
[[noreturn]] void lever(GError* erreur) {
    // The text is copied before the error that owns it is freed.
    std::string message = erreur ? erreur->message : "erreur D-Bus";
    if (erreur) g_error_free(erreur);
    throw std::runtime_error(message);
}

// Blocks until the reply or the timeout, -1 being GDBus's default. The caller owns the returned
// reference; a failure throws instead of returning null.
GVariant* appeler_bus(GDBusConnection* bus, const char* dest, const char* chemin,
                      const char* interface, const char* methode, GVariant* parametres,
                      int delai_ms) {
    GError* erreur = nullptr;
    GVariant* r =
        g_dbus_connection_call_sync(bus, dest, chemin, interface, methode, parametres, nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, delai_ms, nullptr, &erreur);
    if (!r) lever(erreur);
    return r;
}

// Exports both objects, takes the item's bus name and registers it with the watcher. Called
// on the tray thread, so their calls are dispatched there.
void publier(Etat& e) {
    // Both objects are exported before the item is announced, since the desktop may query them at
    // once. Requests that arrive before the loop runs wait in the context. A failure at any step
    // throws, and `retirer` undoes the steps already done.
    GError* erreur = nullptr;
    e.objet_item = g_dbus_connection_register_object(e.bus, CHEMIN_ITEM, e.noeud->interfaces[0],
                                                     &VTABLE, &e, nullptr, &erreur);
    if (!e.objet_item) lever(erreur);
    e.objet_menu = g_dbus_connection_register_object(e.bus, CHEMIN_MENU, e.noeud->interfaces[1],
                                                     &VTABLE, &e, nullptr, &erreur);
    if (!e.objet_menu) lever(erreur);
    // The process id keeps instances apart: process 4242 asks for
    // "org.kde.StatusNotifierItem-4242-1".
    e.nom_bus = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-1";
    g_variant_unref(appeler_bus(e.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus", "RequestName",
                                g_variant_new("(su)", e.nom_bus.c_str(), 4u), -1));
    g_variant_unref(appeler_bus(e.bus, WATCHER, "/StatusNotifierWatcher", WATCHER,
                                "RegisterStatusNotifierItem",
                                g_variant_new("(s)", e.nom_bus.c_str()), DELAI_WATCHER_MS));
}

// Copes with a publication stopped at any point: ids still at 0 are skipped, and an empty name
// means none was asked for.
void retirer(Etat& e) {
    if (e.objet_item) g_dbus_connection_unregister_object(e.bus, e.objet_item);
    if (e.objet_menu) g_dbus_connection_unregister_object(e.bus, e.objet_menu);
    e.objet_item = e.objet_menu = 0;
    if (e.nom_bus.empty()) return;
    // Without a reply: the bus may already be gone at exit.
    g_dbus_connection_call(e.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "ReleaseName",
                           g_variant_new("(s)", e.nom_bus.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE,
                           -1, nullptr, nullptr, nullptr);
    // The release above is only queued; flushing sends it before the process can exit.
    g_dbus_connection_flush_sync(e.bus, nullptr, nullptr);
}

void boucle_tray(const std::shared_ptr<Etat>& e) {
    // Must come before `publier`: GDBus dispatches an object's calls to the context that is the
    // thread's default when it is registered.
    g_main_context_push_thread_default(e->contexte);
    try {
        publier(*e);
        g_main_loop_run(e->boucle);
    } catch (const std::exception& erreur) {
        e->journal->warn("zone de notification indisponible : {}", erreur.what());
        e->disponible = false;
    }
    // Runs after a normal stop as well as after a failure, while the private context is still the
    // thread's default.
    retirer(*e);
    g_main_context_pop_thread_default(e->contexte);
}

}  // namespace

TrayIcone::TrayIcone(const std::filesystem::path& icone, SurCommande sur_commande,
                     TexteMenu texte_menu, std::string titre,
                     std::shared_ptr<spdlog::logger> journal)
    : etat_(std::make_shared<Etat>()) {
    // Checked first, before anything is acquired. A later throw releases what was obtained through
    // the destructor of `Etat`.
    if (!est_png(icone)) throw std::runtime_error("icône illisible");
    etat_->icone = icone;
    etat_->sur_commande = std::move(sur_commande);
    etat_->texte_menu = std::move(texte_menu);
    etat_->titre = std::move(titre);
    etat_->journal = std::move(journal);
    GError* erreur = nullptr;
    etat_->bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &erreur);
    if (!etat_->bus) {
        if (erreur) g_error_free(erreur);
        throw std::runtime_error("pas de bus de session");
    }
    etat_->noeud = g_dbus_node_info_new_for_xml(INTROSPECTION, &erreur);
    if (!etat_->noeud) lever(erreur);
    etat_->contexte = g_main_context_new();
    etat_->boucle = g_main_loop_new(etat_->contexte, FALSE);
}

bool TrayIcone::disponible() const {
    return etat_->disponible;
}

// Blocks its caller until `quitter`, or returns early when publication fails.
void TrayIcone::executer() {
    boucle_tray(etat_);
}

void TrayIcone::quitter() {
    // Through the loop's own context: a stop asked before the loop has begun still ends it.
    g_main_context_invoke(
        etat_->contexte,
        [](gpointer boucle) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(boucle));
            return G_SOURCE_REMOVE;
        },
        etat_->boucle);
}

void TrayIcone::relire_menu() {
    // Emitting is safe from any thread; nobody listens before the item is registered.
    if (!etat_->disponible) return;
    // The revision is raised before the signal leaves, so a desktop that answers with "GetLayout"
    // receives at least the number announced. It starts at 1, hence the first refresh announces 2;
    // the 0 designates the root, meaning the whole menu.
    g_dbus_connection_emit_signal(etat_->bus, nullptr, CHEMIN_MENU, "com.canonical.dbusmenu",
                                  "LayoutUpdated", g_variant_new("(ui)", ++etat_->revision, 0),
                                  nullptr);
}

}  // namespace qova::platform
