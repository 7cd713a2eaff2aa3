/*
 * Fetches a body over HTTP into a temporary file while hashing it, and returns the file with its
 * digest. telecharger checks the arguments, obtains the file and deletes it on failure; recevoir
 * ties the HTTP callbacks to one Reception, which applies the status, size and time limits. Pieces
 * gather in a block that is written, then hashed, then counted and reported. finir sends out the
 * last partial block, so it has to run before the digest is compared or the file renamed.
 */
#include "platform/network/telechargement.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "platform/files/fichiers.h"
#include "platform/network/http.h"
#include "platform/processes/bibliotheque_differee.h"

namespace fs = std::filesystem;

namespace qova::platform {
namespace {

// `genre` is one short word, that of the HTTP client's errors or "ecriture", "statut"; the log
// line says it, or `detail` when given.
class ErreurTelechargement : public core::ErreurUtilisateur {
  public:
    // The translated message depends on `genre` alone, while `detail` reaches just the log text: a
    // 404 logs "HTTP 404" but shows the text of key "http.err.statut".
    explicit ErreurTelechargement(const std::string& genre, const std::string& detail = "")
        : core::ErreurUtilisateur(
              "téléchargement impossible (" + (detail.empty() ? genre : detail) + ")",
              core::Message{"telechargement.err",
                            {{"raison", core::Valeur::cle("http.err." + genre)}}}) {}
};

// The libcrypto functions the digest uses, from the library opened on first use.
struct Crypto {
    decltype(&EVP_MD_CTX_new) md_ctx_new;
    decltype(&EVP_MD_CTX_free) md_ctx_free;
    decltype(&EVP_sha256) sha256;
    decltype(&EVP_DigestInit_ex) digest_init;
    decltype(&EVP_DigestUpdate) digest_update;
    decltype(&EVP_DigestFinal_ex) digest_final;
};

// The table is filled once, under the thread-safe initialisation of a local static. `bib` is
// static as well, so it outlives the lambda that took the addresses from it.
const Crypto& crypto() {
    static const Crypto table = [] {
        static BibliothequeDifferee bib(QOVA_SONAME_CRYPTO);
        return Crypto{
            .md_ctx_new = QOVA_FONCTION_DIFFEREE(bib, EVP_MD_CTX_new),
            .md_ctx_free = QOVA_FONCTION_DIFFEREE(bib, EVP_MD_CTX_free),
            .sha256 = QOVA_FONCTION_DIFFEREE(bib, EVP_sha256),
            .digest_init = QOVA_FONCTION_DIFFEREE(bib, EVP_DigestInit_ex),
            .digest_update = QOVA_FONCTION_DIFFEREE(bib, EVP_DigestUpdate),
            .digest_final = QOVA_FONCTION_DIFFEREE(bib, EVP_DigestFinal_ex),
        };
    }();
    return table;
}

// SHA-256 fed block by block.
class Empreinte {
  public:
    // The context is released by the free function of the same library that made it.
    Empreinte() : ctx_(crypto().md_ctx_new(), crypto().md_ctx_free) {
        if (!ctx_ || crypto().digest_init(ctx_.get(), crypto().sha256(), nullptr) != 1)
            throw std::runtime_error("SHA-256 indisponible");
    }
    void ajouter(const char* donnees, std::size_t n) {
        crypto().digest_update(ctx_.get(), donnees, n);
    }
    // Finalising ends the context, so this is called once, after the last ajouter. The 32 bytes of
    // SHA-256 give 64 lowercase digits, the form the expected digest is compared in.
    std::string hex() {
        unsigned char brut[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        crypto().digest_final(ctx_.get(), brut, &n);
        std::string texte;
        for (unsigned int i = 0; i < n; ++i) texte += fmt::format("{:02x}", brut[i]);
        return texte;
    }

  private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx_;
};

bool finit_par(const std::string& texte, const std::string& fin) {
    // The size test comes first, since the subtraction below would wrap around for a text shorter
    // than `fin`.
    return texte.size() >= fin.size() &&
           texte.compare(texte.size() - fin.size(), fin.size(), fin) == 0;
}

// Gathers the pieces the line delivers into blocks of TAILLE_BLOC, each written, hashed and
// reported whole.
class Reception {
  public:
    // Keeps a reference to `t`, which must outlive this object. The deadline runs from
    // construction, so connecting counts against it.
    Reception(const Telechargement& t, const fs::path& fichier)
        : t_(t),
          sortie_(fichier, std::ios::binary | std::ios::trunc),
          echeance_(std::chrono::steady_clock::now() +
                    (t.duree_max.count()
                         ? t.duree_max
                         : duree_max_pour(t.taille_attendue ? t.taille_attendue : t.taille_max))),
          total_(t.taille_attendue) {
        if (!sortie_) throw ErreurTelechargement("ecriture");
        bloc_.reserve(TAILLE_BLOC);
    }

    void debut(long statut, std::uint64_t longueur) {
        if (statut < 200 || statut >= 300)
            throw ErreurTelechargement("statut", fmt::format("HTTP {}", statut));
        if (longueur > t_.taille_max) throw ErreurTelechargement("taille");
        // A length of 0 means none was announced: it passes both size checks here, and morceau
        // then holds the body to the listed size, or to taille_max without one.
        if (t_.taille_attendue && longueur && longueur != t_.taille_attendue)
            throw ErreurTelechargement("taille");
        if (longueur) total_ = longueur;
    }

    // Cancelling is looked at before the deadline, so a user's stop is reported as such even when
    // time has also run out.
    void veiller() const {
        if (t_.annuler && t_.annuler()) throw Interruption();
        if (std::chrono::steady_clock::now() > echeance_) throw ErreurTelechargement("delai");
    }

    // The limit counts bytes already written, those waiting in the block and the new piece, and is
    // checked before any of the piece is kept. A piece may then fill several blocks: with
    // 1,000,000 bytes waiting, 48,576 complete the block and the rest starts the next.
    void morceau(std::string_view donnees) {
        // A body longer than announced or listed, or than any file we expect, is not ours.
        if (lu_ + bloc_.size() + donnees.size() > (total_ ? total_ : t_.taille_max))
            throw ErreurTelechargement("taille");
        while (!donnees.empty()) {
            const std::size_t n = std::min(donnees.size(), TAILLE_BLOC - bloc_.size());
            bloc_.insert(bloc_.end(), donnees.begin(), donnees.begin() + n);
            donnees.remove_prefix(n);
            if (bloc_.size() == TAILLE_BLOC) vider();
        }
    }

    // The last, partial block; then the digest.
    std::string finir() {
        if (!bloc_.empty()) vider();
        // Closing flushes what the stream still buffers, so a full disk may show only now; the
        // state is tested again for that reason.
        sortie_.close();
        if (!sortie_) throw ErreurTelechargement("ecriture");
        return empreinte_.hex();
    }

  private:
    void vider() {
        // The write is tested before hashing and counting, so progress never includes a block the
        // stream refused.
        sortie_.write(bloc_.data(), static_cast<std::streamsize>(bloc_.size()));
        if (!sortie_) throw ErreurTelechargement("ecriture");
        empreinte_.ajouter(bloc_.data(), bloc_.size());
        lu_ += bloc_.size();
        bloc_.clear();
        if (t_.progression) t_.progression(lu_, total_);
    }

    const Telechargement& t_;
    std::ofstream sortie_;
    const std::chrono::steady_clock::time_point echeance_;
    std::vector<char> bloc_;
    Empreinte empreinte_;
    // Bytes written and hashed; those still waiting in bloc_ are not included.
    std::uint64_t lu_ = 0;
    std::uint64_t total_;
};

Recu recevoir(const Telechargement& t, const fs::path& fichier) {
    // Tested before Reception opens and truncates the file, and before any request goes out.
    if (t.annuler && t.annuler()) throw Interruption();
    Reception reception(t, fichier);
    RequeteHttp requete{.url = t.url};
    requete.entetes.emplace_back("User-Agent", t.agent);
    try {
        // Without an expected digest the site is the only guarantee of origin, hence meme_site.
        recevoir_flux(requete, {.fichier_ca = t.fichier_ca, .meme_site = t.sha256.empty()},
                      {.debut = [&](long s, std::uint64_t n) { reception.debut(s, n); },
                       .morceau = [&](std::string_view m) { reception.morceau(m); },
                       .veiller = [&] { reception.veiller(); }});
    } catch (const ErreurHttp& e) {
        throw ErreurTelechargement(e.genre());
    }
    const std::string recue = reception.finir();
    if (!t.sha256.empty() && recue != t.sha256) throw EmpreinteInattendue(t.etape);
    // The whole address is tested, so one ending in ".zip?x=1" keeps the temporary name.
    for (const char* extension : {".zip", ".tar.gz"})
        if (finit_par(t.url, extension))
            return {renommer(fichier, fs::path(fichier.string() + extension)), recue};
    return {fichier, recue};
}

}  // namespace

std::chrono::seconds duree_max_pour(std::uint64_t taille) {
    constexpr std::chrono::seconds MARGE{300};
    // 64 MiB at 32 KiB a second take 2048 s, which with the margin gives 2348 s.
    return MARGE + std::chrono::seconds(taille / DEBIT_MIN);
}

Recu telecharger(const Telechargement& t, const fs::path& dossier, const std::string& prefixe) {
    if (!t.sha256.empty() && t.sha256.size() != 64)
        throw std::invalid_argument("empreinte attendue malformée");
    if (t.sha256.empty() && !t.url.starts_with("https://"))
        throw std::invalid_argument("adresse non chiffrée sans empreinte");
    // Obtained after the argument checks, so a refused call leaves no file behind.
    const fs::path fichier = fichier_temporaire(prefixe, "", dossier);
    try {
        return recevoir(t, fichier);
    } catch (...) {
        // Unwinding has already destroyed the Reception, so its stream is closed before the file
        // is deleted.
        supprimer(fichier);
        throw;
    }
}

}  // namespace qova::platform
