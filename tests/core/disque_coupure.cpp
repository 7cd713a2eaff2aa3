/*
 * Stands between SQLite and its usual VFS to model what a disk would hold after a power cut. File
 * operations go on to the real file, except syncs, while named files also report their opening,
 * writes, syncs and deletion to a DisqueCoupure. That object keeps the last synced content of each
 * path and the writes pending since, and at the chosen sync it freezes an image from them while
 * the program runs on. Create it before the connection to follow and destroy it after that
 * connection is closed, since open files point back to it.
 */
#include "core/disque_coupure.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace qova::test {
namespace {

// The most that a torn write leaves on the disk: of a 4096-byte page, the first 512 bytes land and
// the other 3584 are lost.
constexpr std::size_t SECTEUR = 512;

// The VFS's file: ours first, the real one right after it.
struct Fichier {
    // Must stay the first member: SQLite holds a sqlite3_file pointer, which notre casts back to
    // Fichier.
    sqlite3_file base;
    DisqueCoupure* disque;
    std::string* chemin;  // null: a file SQLite names not (temporary), not followed
    // Only the start of the real file's structure; the szOsFile set in the constructor makes
    // SQLite allocate room for the rest.
    alignas(std::max_align_t) unsigned char suite[1];
};

sqlite3_file* reel(sqlite3_file* f) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<Fichier*>(f)->suite);
}
Fichier* notre(sqlite3_file* f) {
    return reinterpret_cast<Fichier*>(f);
}

// Calls the methods of the file it is given, so callers pass reel(f), the real one.
std::string contenu(sqlite3_file* f) {
    sqlite3_int64 taille = 0;
    if (f->pMethods->xFileSize(f, &taille) != SQLITE_OK) throw std::runtime_error("taille");
    std::string octets(static_cast<std::size_t>(taille), '\0');
    if (taille > 0 &&
        f->pMethods->xRead(f, octets.data(), static_cast<int>(taille), 0) != SQLITE_OK)
        throw std::runtime_error("lecture");
    return octets;
}

int fermer(sqlite3_file* f) {
    const int rc = reel(f)->pMethods->xClose(reel(f));
    delete notre(f)->chemin;
    return rc;
}
int lire(sqlite3_file* f, void* tampon, int n, sqlite3_int64 position) {
    return reel(f)->pMethods->xRead(reel(f), tampon, n, position);
}
int ecrire(sqlite3_file* f, const void* tampon, int n, sqlite3_int64 position) {
    const int rc = reel(f)->pMethods->xWrite(reel(f), tampon, n, position);
    // Only a write the real file accepted becomes pending.
    if (rc == SQLITE_OK && notre(f)->chemin)
        notre(f)->disque->ecrit(*notre(f)->chemin, position,
                                std::string(static_cast<const char*>(tampon), n));
    return rc;
}
int tronquer(sqlite3_file* f, sqlite3_int64 taille) {
    return reel(f)->pMethods->xTruncate(reel(f), taille);
}
// The real xSync is not called: the written content can be read back without it, and only the
// model's idea of durable counts here.
int synchroniser(sqlite3_file* f, int) {
    if (notre(f)->chemin) notre(f)->disque->synchronise(*notre(f)->chemin, contenu(reel(f)));
    return SQLITE_OK;
}
int taille(sqlite3_file* f, sqlite3_int64* t) {
    return reel(f)->pMethods->xFileSize(reel(f), t);
}
int verrouiller(sqlite3_file* f, int niveau) {
    return reel(f)->pMethods->xLock(reel(f), niveau);
}
int deverrouiller(sqlite3_file* f, int niveau) {
    return reel(f)->pMethods->xUnlock(reel(f), niveau);
}
int reserve(sqlite3_file* f, int* sortie) {
    return reel(f)->pMethods->xCheckReservedLock(reel(f), sortie);
}
int controle(sqlite3_file* f, int op, void* arg) {
    return reel(f)->pMethods->xFileControl(reel(f), op, arg);
}
int secteur(sqlite3_file* f) {
    return reel(f)->pMethods->xSectorSize(reel(f));
}
int caracteristiques(sqlite3_file* f) {
    return reel(f)->pMethods->xDeviceCharacteristics(reel(f));
}
int shm_map(sqlite3_file* f, int region, int taille_region, int etendre, void volatile** p) {
    return reel(f)->pMethods->xShmMap(reel(f), region, taille_region, etendre, p);
}
int shm_lock(sqlite3_file* f, int debut, int n, int drapeaux) {
    return reel(f)->pMethods->xShmLock(reel(f), debut, n, drapeaux);
}
void shm_barriere(sqlite3_file* f) {
    reel(f)->pMethods->xShmBarrier(reel(f));
}
int shm_unmap(sqlite3_file* f, int supprimer) {
    return reel(f)->pMethods->xShmUnmap(reel(f), supprimer);
}

// Version 2: shared memory for WAL, no memory-mapped reads that would bypass xRead.
const sqlite3_io_methods METHODES{
    2,           fermer,        lire,      ecrire,   tronquer, synchroniser,     taille,
    verrouiller, deverrouiller, reserve,   controle, secteur,  caracteristiques, shm_map,
    shm_lock,    shm_barriere,  shm_unmap, nullptr,  nullptr};

// pAppData points to the donnees_ array: the real VFS at 0, the DisqueCoupure at 1.
sqlite3_vfs* reel_de(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(static_cast<void**>(vfs->pAppData)[0]);
}
DisqueCoupure* disque_de(sqlite3_vfs* vfs) {
    return static_cast<DisqueCoupure*>(static_cast<void**>(vfs->pAppData)[1]);
}

int ouvrir(sqlite3_vfs* vfs, const char* nom, sqlite3_file* f, int drapeaux, int* sortie) {
    Fichier* fichier = notre(f);
    // Stays null if the real open fails, which tells SQLite not to call xClose.
    fichier->base.pMethods = nullptr;
    fichier->disque = disque_de(vfs);
    fichier->chemin = nullptr;
    // The real VFS receives itself, not ours, whose pAppData has been replaced.
    const int rc = reel_de(vfs)->xOpen(reel_de(vfs), nom, reel(f), drapeaux, sortie);
    if (rc != SQLITE_OK) return rc;
    f->pMethods = &METHODES;
    if (nom) {
        fichier->chemin = new std::string(nom);
        fichier->disque->ouvert(nom, contenu(reel(f)));
    }
    return SQLITE_OK;
}

// A successful delete counts as durable at once, whatever sync_dossier asks.
int supprimer(sqlite3_vfs* vfs, const char* nom, int sync_dossier) {
    const int rc = reel_de(vfs)->xDelete(reel_de(vfs), nom, sync_dossier);
    if (rc == SQLITE_OK) disque_de(vfs)->supprime(nom);
    return rc;
}

}  // namespace

DisqueCoupure::DisqueCoupure(int coupure, Perte perte) : coupure_(coupure), perte_(perte) {
    reel_ = sqlite3_vfs_find(nullptr);
    // The copy keeps the real functions for everything but xOpen and xDelete.
    vfs_ = *reel_;
    donnees_[0] = reel_;
    donnees_[1] = this;
    vfs_.zName = "coupure";
    vfs_.pNext = nullptr;
    vfs_.szOsFile = static_cast<int>(offsetof(Fichier, suite)) + reel_->szOsFile;
    vfs_.pAppData = donnees_;
    vfs_.xOpen = ouvrir;
    vfs_.xDelete = supprimer;
    // The 1 makes it the default, so a connection that names no VFS goes through it.
    sqlite3_vfs_register(&vfs_, 1);
}

DisqueCoupure::~DisqueCoupure() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(reel_, 1);
}

// The insert comes first in the condition so that a file first seen empty is remembered too;
// otherwise reopening it would turn its unsynced writes into durable content.
void DisqueCoupure::ouvert(const std::string& chemin, std::string contenu_existant) {
    // A file found with content at its first opening was on the disk before: durable as it is.
    if (connus_.insert(chemin).second && !contenu_existant.empty())
        durable_[chemin] = std::move(contenu_existant);
}

void DisqueCoupure::ecrit(const std::string& chemin, std::int64_t position, std::string donnees) {
    en_attente_[chemin].emplace_back(position, std::move(donnees));
}

void DisqueCoupure::synchronise(const std::string& chemin, std::string contenu) {
    // The cut comes before this sync takes effect, so the content being synced is still pending in
    // the image.
    if (++syncs_ == coupure_) couper();
    durable_[chemin] = std::move(contenu);
    en_attente_.erase(chemin);
}

void DisqueCoupure::supprime(const std::string& chemin) {
    durable_.erase(chemin);
    en_attente_.erase(chemin);
}

void DisqueCoupure::couper() {
    // Without tearing, the image stops here: a file never synced is absent from it.
    Image image = durable_;
    if (perte_ == Perte::dechire) {
        for (const auto& [chemin, ecritures] : en_attente_) {
            // Creates the entry of a file never synced, which a torn write can make appear.
            std::string& octets = image[chemin];
            for (const auto& [position, donnees] : ecritures) {
                const std::size_t n = std::min(donnees.size(), SECTEUR);
                const auto debut = static_cast<std::size_t>(position);
                // A write past the durable end stretches the file: a 4096-byte page at position
                // 4096 of a 4096-byte file leaves 4608 bytes.
                if (octets.size() < debut + n) octets.resize(debut + n, '\0');
                octets.replace(debut, n, donnees, 0, n);
            }
        }
    }
    image_ = std::move(image);
    reussies_a_la_coupure_ = operations_reussies;
}

}  // namespace qova::test
