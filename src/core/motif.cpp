#include "core/motif.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace qova::core {
namespace {

struct LibererDonnees {
    void operator()(pcre2_match_data* d) const { pcre2_match_data_free(d); }
};

// Room for the largest pattern, made once per thread: a search then allocates nothing.
pcre2_match_data* donnees_du_fil() {
    thread_local const std::unique_ptr<pcre2_match_data, LibererDonnees> donnees(
        pcre2_match_data_create(Correspondance::GROUPES_MAX, nullptr));
    return donnees.get();
}

std::string message_pcre2(int code) {
    PCRE2_UCHAR tampon[256];
    pcre2_get_error_message(code, tampon, sizeof tampon);
    return reinterpret_cast<const char*>(tampon);
}

}  // namespace

Correspondance::Correspondance(const std::size_t* vecteur, std::size_t nombre) : nombre_(nombre) {
    std::copy(vecteur, vecteur + 2 * nombre, spans_.begin());
}

std::string_view Correspondance::groupe(std::string_view texte, std::size_t groupe) const {
    if (!present(groupe)) return {};
    return texte.substr(spans_[2 * groupe], spans_[2 * groupe + 1] - spans_[2 * groupe]);
}

Motif::Motif(std::string_view source, Ancrage ancrage)
    : source_(source),
      options_(PCRE2_UTF | PCRE2_UCP | PCRE2_CASELESS |
               (ancrage == Ancrage::ici ? PCRE2_ANCHORED : 0u)) {}

Motif::Motif(Fabrique fabrique, Ancrage ancrage) : Motif(std::string_view{}, ancrage) {
    fabrique_ = fabrique;
}

pcre2_code* Motif::code() const {
    std::call_once(compile_, [this] {
        if (fabrique_ != nullptr) source_ = fabrique_();
        int erreur = 0;
        PCRE2_SIZE position = 0;
        pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source_.data()),
                                         source_.size(), options_, &erreur, &position, nullptr);
        if (code == nullptr)
            throw std::logic_error("Motif invalide : " + source_ + " : " + message_pcre2(erreur));
        uint32_t groupes = 0;
        pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groupes);
        if (groupes + 1 > Correspondance::GROUPES_MAX) {
            pcre2_code_free(code);
            throw std::logic_error("Motif trop riche en groupes : " + source_);
        }
        code_ = code;
    });
    return code_;
}

pcre2_code* Motif::code_jit() const {
    if (pcre2_code* jit = jit_.load(std::memory_order_acquire)) return jit;
    if (recherches_.fetch_add(1, std::memory_order_relaxed) < RECHERCHES_AVANT_JIT) return nullptr;
    // JIT compiling writes into the code it compiles, while other threads may be matching with
    // it: compile a private copy and publish it once ready. Without JIT (unsupported CPU,
    // refused executable memory) the interpreter still serves.
    std::call_once(jit_fait_, [this] {
        pcre2_code* copie = pcre2_code_copy(code());
        if (copie != nullptr && pcre2_jit_compile(copie, PCRE2_JIT_COMPLETE) == 0)
            jit_.store(copie, std::memory_order_release);
        else
            pcre2_code_free(copie);
    });
    return jit_.load(std::memory_order_acquire);
}

Motif::~Motif() {
    pcre2_code_free(jit_.load());
    pcre2_code_free(code_);
}

std::optional<Correspondance> Motif::chercher(std::string_view texte, std::size_t depuis) const {
    if (depuis > texte.size()) return std::nullopt;
    pcre2_code* const motif = code();
    pcre2_code* const jit = code_jit();
    pcre2_match_data* donnees = donnees_du_fil();
    if (donnees == nullptr) return std::nullopt;
    const auto sujet = reinterpret_cast<PCRE2_SPTR>(texte.data());
    // The JIT entry skips the checks pcre2_match repeats on every call; the text is already
    // known to be well-formed.
    const int resultat =
        jit != nullptr
            ? pcre2_jit_match(jit, sujet, texte.size(), depuis, 0, donnees, nullptr)
            : pcre2_match(motif, sujet, texte.size(), depuis, PCRE2_NO_UTF_CHECK, donnees, nullptr);
    if (resultat <= 0) return std::nullopt;
    static_assert(PCRE2_UNSET == Correspondance::NON_DEFINI);
    return Correspondance(pcre2_get_ovector_pointer(donnees), static_cast<std::size_t>(resultat));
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
