#pragma once

// A SQLite VFS over the system's that keeps, beside the real files, what a disk holds after a
// power cut: each file as of its last sync. At a chosen sync it takes the picture of that disk
// (every write since each file's last sync lost, or each torn after its first sector), which a
// test then opens as after a reboot. Syncs are not passed on: the real files are never what is
// checked, and the sweep stays fast.
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qova::test {

class DisqueCoupure {
  public:
    enum class Perte {
        non_synchronise,  // every write since the file's last sync is lost
        dechire,          // of each, only its first sector reached the disk
    };
    using Image = std::map<std::string, std::string>;  // path → bytes

    // Registered as the default VFS until destroyed; the power is cut at sync number `coupure`
    // (counted from 1; 0: never).
    DisqueCoupure(int coupure, Perte perte);
    ~DisqueCoupure();
    DisqueCoupure(const DisqueCoupure&) = delete;
    DisqueCoupure& operator=(const DisqueCoupure&) = delete;

    int syncs() const { return syncs_; }
    // The disk as the cut left it, once the cut has happened.
    const std::optional<Image>& image() const { return image_; }
    // Set by the test after each operation that reported success; its value at the cut is kept.
    int operations_reussies = 0;
    int reussies_a_la_coupure() const { return reussies_a_la_coupure_; }

    // Called by the VFS.
    void ouvert(const std::string& chemin, std::string contenu_existant);
    void ecrit(const std::string& chemin, std::int64_t position, std::string donnees);
    void synchronise(const std::string& chemin, std::string contenu);
    void supprime(const std::string& chemin);

  private:
    void couper();

    sqlite3_vfs* reel_ = nullptr;
    sqlite3_vfs vfs_{};
    void* donnees_[2] = {};  // the VFS's own data: the real VFS, this disk
    int coupure_;
    Perte perte_;
    int syncs_ = 0;
    int reussies_a_la_coupure_ = -1;
    std::set<std::string> connus_;
    Image durable_;
    std::map<std::string, std::vector<std::pair<std::int64_t, std::string>>> en_attente_;
    std::optional<Image> image_;
};

}  // namespace qova::test
