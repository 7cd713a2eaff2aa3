#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/message.h"
#include "core/rappel.h"
#include "core/temps.h"

namespace qova::ai {

// The outcome of a connection test: one line per provider tested, each a message the window
// words in the user's language.
struct ResultatTest {
    struct Ligne {
        bool ok = false;
        std::string fournisseur;  // empty for a lone provider
        core::Message message;
    };
    bool ok = false;
    std::vector<Ligne> lignes;

    ResultatTest() = default;
    ResultatTest(bool ok_, core::Message message)
        : ok(ok_), lignes{{ok_, "", std::move(message)}} {}

    // One line each: "✅ message", or "❌ provider — message" in a chain, worded by `traduire`.
    std::string affichage(const std::function<std::string(const core::Message&)>& traduire) const;
};

// What a provider read in a sentence. `due_at` is the timestamp text as the model wrote it
// (absent when it gave none or nothing readable).
struct ReponseIA {
    std::string body;
    std::string title;
    std::optional<std::string> due_at;
    core::Niveau severity = core::Niveau::normal;

    bool operator==(const ReponseIA&) const = default;
};

// A provider that could not answer: unreachable, an error status, or something that is not
// JSON. The message starts with "IA injoignable : " followed by one short fixed word.
class IAInjoignable : public std::runtime_error {
  public:
    explicit IAInjoignable(const std::string& raison);
};

// The contract every AI provider keeps. The base stands for no AI: never available and
// answering nothing, so callers always fall back on the analyser's own result.
class FournisseurIA {
  public:
    virtual ~FournisseurIA() = default;

    // The code name shown in logs ("none", "openai_compatible", ...).
    virtual std::string nom() const { return "base"; }
    // Whether asking makes sense now; never touches the network.
    virtual bool disponible() const { return false; }
    // A real but minimal exchange with the server; every foreseen failure is a result with
    // `ok` false. Blocking.
    virtual ResultatTest tester_connexion();
    // The reply for a sentence, or absent. Blocking: callers run it on a background thread.
    // Throws IAInjoignable when the provider cannot be reached or answers badly.
    virtual std::optional<ReponseIA> analyser_rappel(const std::string& texte,
                                                     std::optional<core::Instant> now = {});
    // The provider that answered last, for providers made of several; absent otherwise.
    virtual std::optional<std::string> dernier_utilise() const { return std::nullopt; }
};

// The choice of no AI at all, the default.
class AucuneIA : public FournisseurIA {
  public:
    std::string nom() const override { return "none"; }
};

}  // namespace qova::ai
