#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "i18n/traduction.h"

namespace qova::i18n {
namespace {

// Every key the program looks up, with the placeholders its callers fill.
constexpr const char* CATALOGUE = R"(
alerte.fait
alerte.prevu {quand}
alerte.reporter
alerte.termine
app.slogan
apropos.config {chemin}
apropos.donnees {chemin}
apropos.edite {editeur}
apropos.liens
apropos.page
apropos.site
dictee.absent
dictee.aucun_micro
dictee.audio_absent
dictee.commande
dictee.commande_label
dictee.duree
dictee.etat {audio} {etat} {moteur}
dictee.info
dictee.micro
dictee.micro_defaut
dictee.micros {n}
dictee.pret
dictee.secondes
dictee.telecharger
dictee.verifier
dictee.vosk
dictee.whisper
dictee.err.aucun
dictee.err.enregistreur
dictee.err.lancement {raison}
dictee.err.micro {raison}
dictee.err.portaudio
dictee.err.externe {raison}
dictee.err.externe2
dictee.err.modele {chemin}
dictee.err.moteur
dictee.err.non_installee
dictee.err.vosk
erreur.tick {raison}
ia.anthropic
ia.anthropic_aide {app}
ia.aucune
ia.aucune_aide {app}
ia.cle
ia.cle_absente
ia.cle_enregistree {masque}
ia.cle_facultative
ia.coffre {coffre}
ia.coffre_repli
ia.custom
ia.custom_aide {app}
ia.enregistre
ia.erreur_inattendue {type}
ia.locale
ia.locale_aide {app}
ia.modele
ia.openai
ia.openai_aide {app}
ia.ordre {chaine}
ia.principal
ia.secours
ia.secours_aide
ia.test_en_cours
ia.tester
ia.url
ia.test.anthropic_cle
ia.test.anthropic_droit
ia.test.anthropic_http {code}
ia.test.anthropic_inaccessible {raison}
ia.test.anthropic_invalide
ia.test.anthropic_modele {modele}
ia.test.anthropic_ok {modele}
ia.test.aucune {app}
ia.test.cle_invalide
ia.test.cle_refusee
ia.test.http {code}
ia.test.inaccessible {raison} {url}
ia.test.modele_absent {liste} {modele}
ia.test.ok {modele} {n}
ia.test.pas_api
ia.test.url
ialoc.disque {disque}
ialoc.echec {raison}
ialoc.etape {etape} {lu} {total}
ialoc.installee
ialoc.installer
ialoc.installer_btn {taille}
ialoc.intro
ialoc.licence {licence} {moteur}
ialoc.modele {modele}
ialoc.non_installee
ialoc.plus_tard
ialoc.ram {ram}
ialoc.source {source}
ialoc.supprimer
ialoc.telechargement {taille}
ialoc.titre
liste.a_venir
liste.maintenant
liste.notes
liste.vide {app}
liste.supprime
liste.supprimer_confirmer
voro.a_heure {heure}
voro.cree_note {texte}
voro.cree_rappel {quand} {texte}
voro.dictee_absente
voro.parametres_absents
voro.placeholder
voro.question
voro.valider
voro.vide
voro.non_enregistre {raison}
micro.echec
micro.ecoute
micro.non_installee
micro.rien
micro.transcription
modele.annuler
modele.echec {raison}
modele.en_cours
modele.err.annule
modele.err.archive
modele.err.empreinte
modele.err.extraction
modele.fenetre {app}
modele.progression {lu} {total}
modele.question {taille}
modele.titre {app}
modif.annuler
modif.en_cours
modif.enregistrer
mois.1
mois.2
mois.3
mois.4
mois.5
mois.6
mois.7
mois.8
mois.9
mois.10
mois.11
mois.12
onb.bienvenue
onb.demarrage
onb.fin
onb.fin_info
onb.ia
onb.ia_anthropic
onb.ia_aucune
onb.ia_autre
onb.ia_info
onb.ia_locale
onb.ia_openai
onb.langue
onb.precedent
onb.suivant
onb.terminer
onb.titre
onb.voix
onb.voix_info
onb.voix_oui
onb.voix_plus_tard
param.apropos
param.autostart {app}
param.dictee
param.enregistrer
param.general
param.ia
param.langue
param.langue_info
param.masquer_info
param.minutes
param.quitter_app
param.reapparition
param.titre {app}
quand.aujourdhui {heure}
quand.date {heure} {jour} {mois}
quand.demain {heure}
quand.sans
report.5
report.10
report.30
report.60
report.annuler
report.choisir
report.heure
report.heure_invalide
report.ok
report.titre
report.fait {quand}
tray.afficher
tray.masquer
tray.nouveau
tray.parametres
tray.site
tray.apropos
tray.quitter
)";

using Placeholders = std::set<std::string>;

std::map<std::string, Placeholders> catalogue() {
    std::map<std::string, Placeholders> cles;
    std::istringstream lignes(CATALOGUE);
    std::string cle;
    for (std::string ligne; std::getline(lignes, ligne);) {
        std::istringstream mots(ligne);
        if (!(mots >> cle)) continue;
        auto& noms = cles[cle];
        for (std::string nom; mots >> nom;) noms.insert(nom.substr(1, nom.size() - 2));
    }
    return cles;
}

Placeholders noms_dans(const std::string& texte) {
    static const std::regex champ(R"(\{([^{}]*)\})");
    Placeholders noms;
    for (std::sregex_iterator it(texte.begin(), texte.end(), champ), fin; it != fin; ++it)
        noms.insert((*it)[1]);
    return noms;
}

TEST(CatalogueTest, EveryLanguageHasEveryKeyWithItsPlaceholders) {
    const auto cles = catalogue();
    ASSERT_EQ(cles.size(), 200u);
    Traductions tr(dossier_traductions());
    for (const auto& langue : LANGUES) {
        const Table& table = tr.charger(langue.code);
        std::set<std::string> presentes;
        for (const auto& [cle, texte] : table) presentes.insert(cle);
        std::set<std::string> attendues;
        for (const auto& [cle, noms] : cles) attendues.insert(cle);
        EXPECT_EQ(presentes, attendues) << langue.code;

        for (const auto& [cle, noms] : cles) {
            auto trouve = table.find(cle);
            if (trouve == table.end()) continue;
            const std::string& texte = trouve->second;
            EXPECT_FALSE(texte.empty()) << langue.code << " " << cle;
            EXPECT_EQ(noms_dans(texte), noms) << langue.code << " " << cle << ": " << texte;
            Valeurs valeurs;
            for (const auto& nom : noms) valeurs.emplace_back(nom, "x");
            auto rempli = remplir(texte, valeurs);
            ASSERT_TRUE(rempli) << langue.code << " " << cle << ": malformed braces in " << texte;
            EXPECT_EQ(rempli->find_first_of("{}"), std::string::npos) << langue.code << " " << cle;
        }
    }
}

TEST(CatalogueTest, LanguagesSwitchTheTextsOfTheRealFiles) {
    Traductions tr(dossier_traductions());
    std::set<std::string> textes;
    for (const auto& langue : LANGUES) {
        tr.definir_langue(langue.code);
        textes.insert(tr.t("mois.8"));
    }
    EXPECT_EQ(textes, (std::set<std::string>{"août", "August", "agosto"}));
}

}  // namespace
}  // namespace qova::i18n
