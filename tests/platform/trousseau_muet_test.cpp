/*
 * Checks that a keyring which owns its name on the bus but never answers is given up in favour of
 * files. The parent starts a private bus and runs this same test again in a child pointed at it.
 * There the child takes the Secret Service name on a connection of its own, swallows the calls,
 * and then queries it as a client with a short time limit.
 */
#include <gio/gio.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/outils.h"
#include "platform/processes/processus.h"
#include "platform/secrets/secrets.h"
#include "platform/secrets/trousseau_secret_service.h"
#include "support/attente.h"
#include "support/temp_home.h"

using namespace std::chrono_literals;
using qova::platform::TrousseauSecretService;

namespace {

// Swallows every call: the Secret Service owner never answers, like a keyring stuck behind
// an unlock prompt nobody sees.
GDBusMessage* avaler_appels(GDBusConnection*, GDBusMessage* message, gboolean entrant, gpointer) {
    // Only incoming calls are dropped; replies must pass, or the RequestName call below would get
    // no answer. Returning null drops the message, and the filter owns it, hence the unref.
    if (entrant && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
        g_object_unref(message);
        return nullptr;
    }
    return message;
}

// Takes the Secret Service name on the bus of DBUS_SESSION_BUS_ADDRESS with a private connection.
GDBusConnection* occuper_le_nom_du_coffre() {
    GError* erreur = nullptr;
    GDBusConnection* connexion = g_dbus_connection_new_for_address_sync(
        std::getenv("DBUS_SESSION_BUS_ADDRESS"),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &erreur);
    if (!connexion) {
        ADD_FAILURE() << erreur->message;
        g_error_free(erreur);
        return nullptr;
    }
    // The filter goes in before the name is requested, so that no call to the new owner can get an
    // answer in between.
    g_dbus_connection_add_filter(connexion, avaler_appels, nullptr, nullptr);
    GVariant* reponse = g_dbus_connection_call_sync(
        connexion, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.secrets", 4u /* DO_NOT_QUEUE */),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &erreur);
    if (!reponse) {
        ADD_FAILURE() << erreur->message;
        g_error_free(erreur);
    } else {
        guint32 resultat = 0;
        g_variant_get(reponse, "(u)", &resultat);
        EXPECT_EQ(resultat, 1u) << "primary owner";
        g_variant_unref(reponse);
    }
    return connexion;
}

}  // namespace

TEST(TrousseauMuet, UnCoffreQuiNeRepondPasEstAbandonneEtLesFichiersChoisis) {
    if (std::getenv("QOVA_BUS_MUET")) {
        GDBusConnection* occupant = occuper_le_nom_du_coffre();
        ASSERT_NE(occupant, nullptr);
        TrousseauSecretService muet(300ms);
        try {
            muet.backend();
            ADD_FAILURE() << "the silent keyring answered";
        } catch (const qova::platform::ErreurTrousseau& e) {
            EXPECT_NE(std::string(e.what()).find("pas de réponse"), std::string::npos) << e.what();
        }
        qova::test::TempHome home;
        // A fresh client of the silent keyring is given to the choice: its timeout must end in the
        // file store, not in an exception.
        const auto coffre = qova::platform::choisir_secret_store(
            home.config(), [] { return std::make_shared<TrousseauSecretService>(300ms); });
        EXPECT_EQ(coffre->nom(), "fichier");
        // The connection holds the name, so it is released only after the last check.
        g_object_unref(occupant);
        return;
    }
    // The bus stops with this object, which therefore has to outlive the child.
    const qova::test::BusPrive bus;
    const std::string& adresse = bus.adresse();
    ASSERT_FALSE(adresse.empty()) << "dbus-daemon gave no address";
    const auto enfant = qova::test::relancer_test(
        "TrousseauMuet.UnCoffreQuiNeRepondPasEstAbandonneEtLesFichiersChoisis",
        {{"QOVA_BUS_MUET", "1"}, {"DBUS_SESSION_BUS_ADDRESS", adresse}});
    EXPECT_EQ(enfant.status, 0) << enfant.out << enfant.err;
    EXPECT_NE(enfant.out.find("[  PASSED  ] 1 test"), std::string::npos) << enfant.out;
}
