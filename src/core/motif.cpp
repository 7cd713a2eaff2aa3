#include "core/motif.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <stdexcept>

namespace qova::core {
namespace {

struct LibererDonnees {
    void operator()(pcre2_match_data* d) const { pcre2_match_data_free(d); }
};

std::string message_pcre2(int code) {
    PCRE2_UCHAR tampon[256];
    pcre2_get_error_message(code, tampon, sizeof tampon);
    return reinterpret_cast<const char*>(tampon);
}

}  // namespace

std::string_view Correspondance::groupe(std::string_view texte, std::size_t groupe) const {
    if (!present(groupe)) return {};
    const auto [de, a] = *spans_[groupe];
    return texte.substr(de, a - de);
}

Motif::Motif(std::string_view source, Ancrage ancrage) {
    uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_CASELESS;
    if (ancrage == Ancrage::ici) options |= PCRE2_ANCHORED;
    int erreur = 0;
    PCRE2_SIZE position = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(), options,
                          &erreur, &position, nullptr);
    if (code_ == nullptr) {
        throw std::logic_error("Motif invalide : " + std::string(source) + " : " +
                               message_pcre2(erreur));
    }
    // Without JIT (unsupported CPU, refused executable memory) the interpreter still serves.
    pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
}

Motif::~Motif() {
    pcre2_code_free(code_);
}

std::optional<Correspondance> Motif::chercher(std::string_view texte, std::size_t depuis) const {
    if (depuis > texte.size()) return std::nullopt;
    std::unique_ptr<pcre2_match_data, LibererDonnees> donnees(
        pcre2_match_data_create_from_pattern(code_, nullptr));
    if (!donnees) return std::nullopt;
    const int resultat =
        pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(texte.data()), texte.size(), depuis,
                    PCRE2_NO_UTF_CHECK, donnees.get(), nullptr);
    if (resultat <= 0) return std::nullopt;
    const PCRE2_SIZE* vecteur = pcre2_get_ovector_pointer(donnees.get());
    std::vector<std::optional<std::pair<std::size_t, std::size_t>>> spans(
        pcre2_get_ovector_count(donnees.get()));
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (vecteur[2 * i] != PCRE2_UNSET) spans[i] = {vecteur[2 * i], vecteur[2 * i + 1]};
    }
    return Correspondance(std::move(spans));
}

std::string Motif::remplacer_tout(std::string_view texte, std::string_view par) const {
    std::string sortie;
    std::size_t copie = 0;
    std::size_t depuis = 0;
    while (auto c = chercher(texte, depuis)) {
        sortie.append(texte.substr(copie, c->debut() - copie)).append(par);
        copie = c->fin();
        // The patterns replaced this way never match empty text; stop rather than spin if one did.
        if (c->fin() == c->debut()) break;
        depuis = c->fin();
    }
    return sortie.append(texte.substr(copie));
}

}  // namespace qova::core
