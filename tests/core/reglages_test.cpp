// The settings as the program reads and writes them over the tree of "config.json".
#include "core/reglages.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace qova::core {
namespace {

using Arbre = Reglages::Arbre;

// Every typed value, for comparing two readings at once.
std::string decrire(const Reglages& r) {
    Arbre a = Reglages::defauts();
    Changements c(a);
    c.taille_fenetre(r.ui.largeur, r.ui.hauteur);
    c.reapparition(r.ui.reapparition_minutes);
    c.alertes(r.alertes);
    c.langue(r.langue);
    c.ia(r.ai);
    c.dictee(r.dictee);
    a["ui"]["taille_police"] = r.ui.taille_police;
    a["ui"]["mode_fenetre"] = r.ui.mode_fenetre;
    a["dictee"]["modele_vosk"] = r.dictee.modele_vosk;
    a["dictee"]["modele"] = r.dictee.modele;
    a["sync"] = {{"enabled", r.sync.enabled},
                 {"url", r.sync.url},
                 {"host", r.sync.host ? Arbre(*r.sync.host) : Arbre()},
                 {"interval_seconds", r.sync.interval_seconds}};
    a["tray"] = r.tray;
    a["onboarding_fait"] = r.onboarding_fait;
    return a.dump();
}

// One place for every default: the tree a file is read over and the readers' own fallbacks
// agree, so a missing key, a key of the wrong type and the default tree all read the same.
TEST(Reglages, TheDefaultTreeAndTheReadersFallbacksAgree) {
    const std::string defaut = decrire(Reglages{});
    EXPECT_EQ(decrire(Reglages::lire(Reglages::defauts())), defaut);
    // Each key of the default tree, given a value of the wrong type, reads as its default.
    std::vector<std::vector<std::string>> chemins;
    for (auto& [section, valeur] : Reglages::defauts().items()) {
        if (!valeur.is_object()) {
            chemins.push_back({section});
            continue;
        }
        for (auto& [cle, v] : valeur.items()) {
            if (!v.is_object())
                chemins.push_back({section, cle});
            else
                for (auto& [sous, _] : v.items()) chemins.push_back({section, cle, sous});
        }
    }
    ASSERT_GT(chemins.size(), 20u);
    for (const auto& chemin : chemins) {
        // A host that is no text means no Host header at all, not the default one.
        if (chemin.back() == "host") continue;
        Arbre arbre = Reglages::defauts();
        Arbre* noeud = &arbre;
        for (const auto& cle : chemin) noeud = &(*noeud)[cle];
        *noeud = Arbre::array({"pas", "ça"});
        EXPECT_EQ(decrire(Reglages::lire(arbre)), defaut) << nlohmann::json(chemin).dump();
    }
    // The note window's size at a first start; an unreadable stored size reads as it too.
    EXPECT_EQ(Reglages::defauts()["ui"]["largeur"], 330);
    EXPECT_EQ(Reglages::defauts()["ui"]["hauteur"], 470);
}

TEST(Reglages, ValuesReadAsTheirReadersConvertThem) {
    const auto r = Reglages::lire(Arbre::parse(R"({
        "ui": {"largeur": "400", "taille_police": 12.7, "mode_fenetre": "splash"},
        "ai": {"provider": 3, "fallback": ["local", 7, null, "openai"],
               "local": {"model": "q.gguf", "base_url": 5}, "custom": "pas une section"},
        "sync": {"qova_core": {"enabled": true, "host": null, "interval_seconds": "9"}},
        "alertes": {"notification": false, "son": "non"},
        "dictee": {"duree_max": "20", "peripherique": 3, "moteur": "commande"},
        "tray": {"enabled": false},
        "langue": "es",
        "onboarding_fait": true
    })"));
    EXPECT_EQ(r.ui.largeur, 400);
    EXPECT_EQ(r.ui.taille_police, 12);
    EXPECT_EQ(r.ui.mode_fenetre, "splash");
    EXPECT_EQ(r.ai.provider, "none");
    EXPECT_EQ(r.ai.fallback, (std::vector<std::string>{"local", "openai"}));
    EXPECT_EQ(r.ai.propres.at("local").model, "q.gguf");
    EXPECT_EQ(r.ai.propres.at("local").base_url, "");
    EXPECT_FALSE(r.ai.propres.contains("custom"));
    EXPECT_TRUE(r.sync.enabled);
    EXPECT_EQ(r.sync.host, std::nullopt) << "a null host sends no Host header";
    EXPECT_EQ(r.sync.interval_seconds, 9);
    EXPECT_FALSE(r.alertes.notification);
    EXPECT_TRUE(r.alertes.son);
    EXPECT_EQ(r.dictee.duree_max, 20);
    EXPECT_EQ(r.dictee.peripherique, 3);
    EXPECT_EQ(r.dictee.moteur, "commande");
    EXPECT_FALSE(r.tray);
    EXPECT_EQ(r.langue, "es");
    EXPECT_TRUE(r.onboarding_fait);
    EXPECT_EQ(Reglages::Dictee::lire(Arbre{{"peripherique", 1LL << 40}}).peripherique,
              std::nullopt);
}

// The chain and each provider's settings, as the factory and the AI tab both read them.
TEST(Reglages, TheChainAndEachProvidersSettings) {
    const auto ia = Reglages::IA::lire(Arbre::parse(R"({
        "provider": "local", "model": "flat", "base_url": "http://plat/v1",
        "fallback": ["local", "none", "anthropic", "anthropic", "custom"],
        "local": {"model": "", "base_url": "http://propre/v1"},
        "anthropic": {"model": "claude-sonnet-5", "base_url": ""}
    })"));
    EXPECT_EQ(ia.codes(), (std::vector<std::string>{"local", "anthropic", "custom"}));
    // Its own values win; the flat ones fill what the main provider's own leave empty.
    EXPECT_EQ(ia.de("local").model, "flat");
    EXPECT_EQ(ia.de("local").base_url, "http://propre/v1");
    // The flat values never reach another provider.
    EXPECT_EQ(ia.de("anthropic").model, "claude-sonnet-5");
    EXPECT_EQ(ia.de("anthropic").base_url, "");
    EXPECT_EQ(ia.de("custom").model, "");
}

TEST(Changements, EachWriterSetsOnlyItsOwnKeys) {
    const Arbre avant = Arbre::parse(R"({
        "zz": {"a": 1},
        "ui": {"largeur": 260, "hauteur": 200, "zz_ui": true},
        "ai": {"provider": "anthropic", "fallback": ["openai"], "model": "m",
               "anthropic": {"model": "claude-sonnet-5"}},
        "dictee": {"moteur": "vosk", "modele_vosk": "/mes/modeles", "modele": "small",
                   "peripherique": 2},
        "langue": "fr"
    })");
    Arbre arbre = avant;
    Changements c(arbre);
    c.taille_fenetre(330, 470);
    c.fournisseur_principal("local", "q.gguf", "http://127.0.0.1:18989/v1");
    Reglages::Dictee dictee;
    dictee.moteur = "commande";
    dictee.commande = "transcrire {wav}";
    c.dictee(dictee);
    c.onboarding_fait();

    Arbre attendu = avant;
    attendu["ui"]["largeur"] = 330;
    attendu["ui"]["hauteur"] = 470;
    attendu["ai"]["provider"] = "local";
    attendu["ai"]["model"] = "q.gguf";
    attendu["ai"]["base_url"] = "http://127.0.0.1:18989/v1";
    attendu["dictee"]["moteur"] = "commande";
    attendu["dictee"]["commande"] = "transcrire {wav}";
    attendu["dictee"]["duree_max"] = 15;
    attendu["dictee"]["peripherique"] = nullptr;
    attendu["onboarding_fait"] = true;
    EXPECT_EQ(arbre, attendu) << arbre.dump(2);

    // A section that is not an object is made one; the rest of the tree stays.
    arbre["alertes"] = "cassé";
    c.alertes({false, true, 48});
    EXPECT_EQ(arbre["alertes"], Arbre::parse(R"({"notification": false, "son": true,
                                                 "retard_max_heures": 48})"));
    EXPECT_EQ(arbre["zz"], avant["zz"]);
}

// The AI tab saves the whole section: the chain, the flat values of the main provider, and
// each provider's non-empty values under its code, in the table's order.
TEST(Changements, TheAISectionIsWrittenWhole) {
    Arbre arbre = Arbre::parse(R"({"ai": {"provider": "openai", "zz": 1}})");
    Reglages::IA ia;
    ia.provider = "custom";
    ia.fallback = {"local"};
    ia.model = "m";
    ia.base_url = "http://serveur/v1";
    ia.propres = {
        {"local", {"", ""}}, {"custom", {"m", "http://serveur/v1"}}, {"openai", {"gpt-4.1", ""}}};
    Changements(arbre).ia(ia);
    EXPECT_EQ(arbre["ai"].dump(), Arbre::parse(R"({"provider": "custom", "fallback": ["local"],
        "model": "m", "base_url": "http://serveur/v1", "openai": {"model": "gpt-4.1"},
        "custom": {"model": "m", "base_url": "http://serveur/v1"}})")
                                      .dump());
    EXPECT_EQ(Reglages::IA::lire(arbre["ai"]).de("openai").model, "gpt-4.1");
}

}  // namespace
}  // namespace qova::core
