#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qova::platform {

// Tells when a file may have been written, without opening it: the system watches its
// folder (inotify on Linux). Where it cannot, the watch is inactive and the caller looks at
// the file on its own schedule, as it would without one.
class SurveillanceFichier {
  public:
    // Which writes are news: a writer's close of the file (written whole, then closed), or
    // every write to the file or to a file whose name extends it (a database kept open by its
    // writers, with its journal and index beside it: "base", "base-wal", "base-shm").
    enum class Ecritures { fermeture, chacune };

    explicit SurveillanceFichier(const std::filesystem::path& fichier,
                                 Ecritures ecritures = Ecritures::fermeture);
    ~SurveillanceFichier();
    SurveillanceFichier(const SurveillanceFichier&) = delete;
    SurveillanceFichier& operator=(const SurveillanceFichier&) = delete;

    // False when the system offers no watch, or the folder went away since.
    bool active() const { return descripteur_ >= 0 && !perdue_; }
    // Readable when news came (to hand to an event loop); -1 when there is no watch.
    int descripteur() const { return descripteur_; }
    // Reads the news waiting, never blocks. True when one may concern the file: it was
    // written (and closed, unless every write counts), moved in, or news was lost (a full
    // queue, the watch gone).
    bool vider();

  private:
    bool concerne_par(std::string_view nom) const;

    std::string nom_;
    Ecritures ecritures_;
    int descripteur_ = -1;
    bool perdue_ = false;
};

}  // namespace qova::platform
