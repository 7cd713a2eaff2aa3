// A Secret Service whose default keyring is missing or locked: using it would open a password
// prompt the user never asked for. The store is chosen at once, without any prompt.
#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "platform/outils.h"
#include "platform/secrets/secrets.h"
#include "platform/secrets/trousseau_secret_service.h"
#include "support/temp_home.h"

using namespace std::chrono_literals;
using qova::platform::TrousseauSecretService;

namespace {

// The constructor registers these interfaces by position: the service is interfaces[0] and the
// collection interfaces[1], so swapping them would put each object under the wrong interface.
// GDBus also uses the declared signatures to check calls and replies, so a changed argument here
// needs the same change in the handlers below.
constexpr const char* INTERFACES = R"xml(
<node>
  <interface name="org.freedesktop.Secret.Service">
    <method name="OpenSession">
      <arg direction="in" type="s"/><arg direction="in" type="v"/>
      <arg direction="out" type="v"/><arg direction="out" type="o"/>
    </method>
    <method name="ReadAlias">
      <arg direction="in" type="s"/><arg direction="out" type="o"/>
    </method>
    <method name="CreateCollection">
      <arg direction="in" type="a{sv}"/><arg direction="in" type="s"/>
      <arg direction="out" type="o"/><arg direction="out" type="o"/>
    </method>
    <method name="Unlock">
      <arg direction="in" type="ao"/><arg direction="out" type="ao"/><arg direction="out" type="o"/>
    </method>
    <property name="Collections" type="ao" access="read"/>
  </interface>
  <interface name="org.freedesktop.Secret.Collection">
    <property name="Items" type="ao" access="read"/>
    <property name="Label" type="s" access="read"/>
    <property name="Locked" type="b" access="read"/>
    <property name="Created" type="t" access="read"/>
    <property name="Modified" type="t" access="read"/>
  </interface>
</node>)xml";

constexpr const char* COLLECTION = "/org/freedesktop/secrets/collection/login";

// What the keyring holds, and the calls that would have shown a prompt.
struct Etat {
    // Set before the serving thread starts and only read afterwards, so it needs no atomic. The
    // counter is raised on the serving thread while the test thread reads it, so it does.
    bool avec_collection = false;  // a default keyring exists, locked
    std::atomic<int> invites{0};
};

// Answers the method calls of both objects, on the serving thread. Each path replies exactly once:
// the reply functions consume the invocation, and a caller left without an answer would wait for
// its time-out, which would spoil the timing check in the test.
void appel(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* methode,
           GVariant* parametres, GDBusMethodInvocation* invocation, gpointer donnees) {
    auto* etat = static_cast<Etat*>(donnees);
    const std::string nom = methode;
    if (nom == "OpenSession") {
        const gchar* algorithme = nullptr;
        g_variant_get_child(parametres, 0, "&s", &algorithme);
        // Only an unencrypted session is offered. NotSupported is the standard's answer to an
        // unknown algorithm, and lets a client that first proposes an encrypted one try again with
        // "plain".
        if (std::string(algorithme) != "plain") {
            g_dbus_method_invocation_return_dbus_error(
                invocation, "org.freedesktop.DBus.Error.NotSupported", "plain only");
            return;
        }
        g_dbus_method_invocation_return_value(
            invocation,
            g_variant_new("(vo)", g_variant_new_string(""), "/org/freedesktop/secrets/session/s1"));
    } else if (nom == "ReadAlias") {
        // In the Secret Service protocol the path "/" means that no collection has this alias. The
        // case "absent" therefore gets "/", and "verrouille" gets the login collection's path.
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(o)", etat->avec_collection ? COLLECTION : "/"));
    } else {
        // Creating or unlocking a keyring goes through a prompt: never answered here.
        ++etat->invites;
        // The two replies differ because their declared outputs do: Unlock returns the list of
        // objects already unlocked, empty here, then a prompt, while CreateCollection returns a
        // collection, "/" for none yet, then a prompt. A prompt path other than "/" tells the
        // client that the user must be asked.
        g_dbus_method_invocation_return_value(
            invocation, nom == "Unlock"
                            ? g_variant_new("(@aoo)", g_variant_new_objv(nullptr, 0),
                                            "/org/freedesktop/secrets/prompt/p1")
                            : g_variant_new("(oo)", "/", "/org/freedesktop/secrets/prompt/p1"));
    }
}

GVariant* propriete(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                    const gchar* nom_propriete, GError**, gpointer donnees) {
    const std::string nom = nom_propriete;
    // The collection's properties are served here as well as the service's. The value's type must
    // match the XML: "ao" for the lists, "s", "b", and "t" for the two dates, which reach the last
    // line and read as 0.
    if (nom == "Collections" || nom == "Items") return g_variant_new_objv(nullptr, 0);
    if (nom == "Label") return g_variant_new_string("login");
    if (nom == "Locked") return g_variant_new_boolean(static_cast<Etat*>(donnees)->avec_collection);
    return g_variant_new_uint64(0);
}

// Serves the keyring on the bus of DBUS_SESSION_BUS_ADDRESS from its own thread, which runs
// the private context its connection and objects belong to.
class FauxCoffre {
  public:
    // Order matters: the private context becomes the thread's default before the connection is
    // made and the objects are registered, the name is requested once the objects can answer, and
    // the thread starts last. A client that sees the name therefore finds the objects in place.
    explicit FauxCoffre(Etat& etat) : etat_(etat) {
        contexte_ = g_main_context_new();
        g_main_context_push_thread_default(contexte_);
        GError* erreur = nullptr;
        // A connection of its own, not the process's shared one, keeps the service apart from the
        // client under test, which runs in the same process. The message bus flag makes GDBus
        // greet the daemon, without which no name could be requested.
        connexion_ = g_dbus_connection_new_for_address_sync(
            std::getenv("DBUS_SESSION_BUS_ADDRESS"),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &erreur);
        // On failure the context is popped to keep the push balanced, and the thread is never
        // started. The destructor copes with this half-built state through its null and joinable
        // checks.
        if (!connexion_) {
            g_main_context_pop_thread_default(contexte_);
            ADD_FAILURE() << erreur->message;
            g_error_free(erreur);
            return;
        }
        noeud_ = g_dbus_node_info_new_for_xml(INTERFACES, nullptr);
        static const GDBusInterfaceVTable table{appel, propriete, nullptr, {}};
        // The handlers receive the address of etat_, not a copy, so the Etat must outlive this
        // object.
        g_dbus_connection_register_object(connexion_, "/org/freedesktop/secrets",
                                          noeud_->interfaces[0], &table, &etat_, nullptr, nullptr);
        g_dbus_connection_register_object(connexion_, COLLECTION, noeud_->interfaces[1], &table,
                                          &etat_, nullptr, nullptr);
        GVariant* reponse = g_dbus_connection_call_sync(
            connexion_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.freedesktop.secrets", 4u),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        EXPECT_NE(reponse, nullptr) << "the keyring's name";
        if (reponse) g_variant_unref(reponse);
        // The objects answer in the context that was the thread's default when registered.
        g_main_context_pop_thread_default(contexte_);
        fil_ = std::thread([this] {
            while (!fin_) g_main_context_iteration(contexte_, TRUE);
        });
    }
    // The flag is set before the wake-up, since the loop blocks inside an iteration and tests the
    // flag only between two. Joining comes before the releases, so that no handler is still
    // running when the connection and the context go.
    ~FauxCoffre() {
        fin_ = true;
        g_main_context_wakeup(contexte_);
        if (fil_.joinable()) fil_.join();
        if (connexion_) g_object_unref(connexion_);
        if (noeud_) g_dbus_node_info_unref(noeud_);
        g_main_context_unref(contexte_);
    }

  private:
    Etat& etat_;
    GMainContext* contexte_ = nullptr;
    GDBusConnection* connexion_ = nullptr;
    GDBusNodeInfo* noeud_ = nullptr;
    std::atomic<bool> fin_{false};
    std::thread fil_;
};

// This body plays two roles. Without QOVA_FAUX_COFFRE it is the parent, which starts a private bus
// for each case and runs this same test again in a child process; with it, it is the child, which
// serves the fake keyring and makes the choice. A new process is needed because GLib keeps its
// shared session bus connection once opened.
TEST(TrousseauSansInvite, UnTrousseauAbsentOuVerrouilleDonneLesFichiersSansInvite) {
    if (const char* cas = std::getenv("QOVA_FAUX_COFFRE")) {
        Etat etat;
        etat.avec_collection = std::string(cas) == "verrouille";
        // Declared after etat, so destroyed first: the serving thread has ended before the state
        // it uses disappears.
        FauxCoffre coffre(etat);
        qova::test::TempHome home;
        const auto debut = std::chrono::steady_clock::now();
        const auto choisi = qova::platform::choisir_secret_store(
            home.config(), [] { return std::make_shared<TrousseauSecretService>(); });
        EXPECT_EQ(choisi->nom(), "fichier") << cas;
        // Well under the 5 s a call may wait for a keyring that does not answer.
        EXPECT_LT(std::chrono::steady_clock::now() - debut, 2s) << cas;
        // The choice of files alone would not prove enough, since a store could ask for a prompt
        // and then fall back. The counter catches any call to the service other than OpenSession
        // and ReadAlias.
        EXPECT_EQ(etat.invites, 0) << cas << ": a prompt was asked for";
        // The child stops here; going on would start children of its own without end.
        return;
    }
    for (const std::string cas : {"absent", "verrouille"}) {
        // A new bus for each turn leaves the service name free for the second case, and it lives
        // until the child has finished.
        const qova::test::BusPrive bus;
        const std::string& adresse = bus.adresse();
        ASSERT_FALSE(adresse.empty()) << "dbus-daemon gave no address";
        const auto enfant = qova::test::relancer_test(
            "TrousseauSansInvite.UnTrousseauAbsentOuVerrouilleDonneLesFichiersSansInvite",
            {{"QOVA_FAUX_COFFRE", cas}, {"DBUS_SESSION_BUS_ADDRESS", adresse}});
        EXPECT_EQ(enfant.status, 0) << cas << enfant.out << enfant.err;
        // A test filter that matches nothing can also exit with status 0, for example after a
        // renaming that forgot the string above. The summary line proves that one test really ran.
        EXPECT_NE(enfant.out.find("[  PASSED  ] 1 test"), std::string::npos) << cas << enfant.out;
    }
}

}  // namespace
