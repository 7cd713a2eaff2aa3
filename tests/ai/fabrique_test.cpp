// Building the provider from the configuration's `ai` section and the stored keys.
#include <map>

#include <gtest/gtest.h>
#include "ai/anthropic.h"
#include "ai/cascade.h"
#include "ai/fabrique.h"
#include "ai/openai.h"
#include "core/fournisseurs_ia.h"

#include "outils.h"

namespace qova::ai {
namespace {

// What a built provider is, in one line: class, address, model, key.
std::string decrire(const FournisseurIA& f) {
    if (auto* o = dynamic_cast<const IACompatibleOpenAI*>(&f))
        return "openai_compatible " + o->base_url + " " + o->model + " " +
               o->api_key.value_or("-") + (o->cle_requise ? " requise" : "");
    if (auto* a = dynamic_cast<const IAAnthropic*>(&f))
        return "anthropic " + a->base_url + " " + a->model + " " +
               (a->api_key.empty() ? "-" : a->api_key);
    if (auto* c = dynamic_cast<const IAEnCascade*>(&f)) {
        std::string texte = "cascade[";
        for (const auto& m : c->fournisseurs) texte += decrire(*m) + "; ";
        return texte + "]";
    }
    return f.nom();
}

TEST(Fabrique, BuildsWhatTheSectionAsks) {
    const std::map<std::string, std::string> secrets = {{"openai_api_key", "sk-o"},
                                                        {"local_api_key", "sk-l"}};
    std::vector<std::string> lus;
    const LireSecret lire = [&](const std::string& nom) -> std::optional<std::string> {
        lus.push_back(nom);
        const auto it = secrets.find(nom);
        return it == secrets.end() ? std::nullopt : std::optional(it->second);
    };
    struct Cas {
        const char* conf;
        std::string attendu;
    };
    const Cas cas[] = {
        {"{}", "none"},
        {"null", "none"},
        {"[1]", "none"},
        {R"({"provider": "none", "fallback": ["openai"]})", "none"},
        {R"({"provider": "inconnu"})", "none"},
        {R"({"provider": 3})", "none"},
        {R"({"provider": "openai", "model": "gpt-4.1", "base_url": "http://ailleurs"})",
         "openai_compatible https://api.openai.com/v1 gpt-4.1 sk-o requise"},
        {R"({"provider": "anthropic"})", "anthropic https://api.anthropic.com claude-opus-5 -"},
        {R"({"provider": "custom"})", "openai_compatible http://127.0.0.1:11434/v1 llama3 -"},
        {R"({"provider": "local", "model": "qwen.gguf", "base_url": "http://127.0.0.1:18989/v1/",
             "fallback": ["local", "none", "anthropic", "anthropic", 7, null],
             "anthropic": {"model": "claude-sonnet-5"}})",
         "cascade[openai_compatible http://127.0.0.1:18989/v1 qwen.gguf sk-l; "
         "anthropic https://api.anthropic.com claude-sonnet-5 -; ]"},
        // Flat values belong to `provider` only; a sub-section wins over them.
        {R"({"provider": "custom", "model": "flat", "fallback": ["local"],
             "custom": {"model": "propre", "base_url": ""}, "local": "pas une section"})",
         "cascade[openai_compatible http://127.0.0.1:11434/v1 propre -; "
         "openai_compatible http://127.0.0.1:11434/v1 llama3 sk-l; ]"},
        {R"({"provider": "openai", "fallback": "anthropic"})",
         "openai_compatible https://api.openai.com/v1 gpt-4o-mini sk-o requise"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(decrire(*creer_fournisseur(
                      core::Reglages::IA::lire(nlohmann::ordered_json::parse(c.conf)), lire)),
                  c.attendu)
            << c.conf;
    // Only the keys of the codes in use were read.
    EXPECT_EQ(std::count(lus.begin(), lus.end(), "custom_api_key"), 2);
    EXPECT_EQ(std::count(lus.begin(), lus.end(), "anthropic_api_key"), 2);
}

TEST(Fabrique, OpenAIWithoutAStoredKeyIsNotAvailable) {
    const auto ia = creer_fournisseur(core::Reglages::IA::lire({{"provider", "openai"}}),
                                      [](const std::string&) { return std::nullopt; });
    EXPECT_FALSE(ia->disponible());
}

// Every provider the settings and the assistant offer is one the factory builds, with the key
// the settings store for it: a row added to the list cannot be shown yet built as no AI.
TEST(Fabrique, EveryListedProviderIsBuiltWithItsOwnKey) {
    for (const auto& f : core::FOURNISSEURS) {
        std::vector<std::string> lus;
        core::Reglages::IA conf;
        conf.provider = f.code;
        const auto ia = creer_fournisseur(conf, [&](const std::string& nom) {
            lus.push_back(nom);
            return std::optional<std::string>("sk");
        });
        if (f.code == core::AUCUNE_IA) {
            EXPECT_EQ(ia->nom(), "none");
            EXPECT_TRUE(lus.empty());
            continue;
        }
        EXPECT_NE(ia->nom(), "none") << f.code;
        EXPECT_TRUE(ia->disponible()) << f.code;
        EXPECT_EQ(lus, std::vector<std::string>{std::string(f.secret)}) << f.code;
    }
}

TEST(Fabrique, SuggestedModelsPutTheDefaultFirst) {
    auto suggeres = [](std::string_view code) {
        return core::fournisseur_connu(code)->modeles_suggeres;
    };
    EXPECT_EQ(suggeres("openai").front(), "gpt-4o-mini");
    EXPECT_EQ(suggeres("anthropic").back(), "claude-haiku-4-5");
    EXPECT_EQ(suggeres("local").front(), "qwen2.5-1.5b-instruct-q4_k_m.gguf");
    EXPECT_TRUE(suggeres("custom").empty());
    EXPECT_TRUE(suggeres("none").empty());
}

}  // namespace
}  // namespace qova::ai
