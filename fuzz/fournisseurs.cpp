// Each network provider's reading of a server's answer, for a reminder and for a connection
// test: any body either gives a sound reply or fails as IAInjoignable, never otherwise.
#include "ai/anthropic.h"
#include "ai/openai.h"
#include "reponse_ia.h"

namespace {

using namespace qova;

void interroger(ai::FournisseurIA& fournisseur, std::string_view entree) {
    try {
        fuzz::verifier_reponse(
            fournisseur.analyser_rappel("appeler Jean demain", fuzz::maintenant()), entree);
    } catch (const ai::IAInjoignable&) {
    }
    fournisseur.tester_connexion().affichage([](const core::Message& m) { return m.cle; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    const auto entree = fuzz::texte(donnees, taille);
    // Every request gets the input as a successful answer.
    const ai::Transport transport = [&](const platform::RequeteHttp&,
                                        const platform::OptionsHttp&) {
        return platform::ReponseHttp{200, std::string(entree)};
    };
    ai::IAAnthropic anthropic("cle", "claude-opus-5", transport);
    interroger(anthropic, entree);
    ai::IACompatibleOpenAI openai("http://127.0.0.1:1/v1", "modele", "cle", transport);
    interroger(openai, entree);
    return 0;
}
