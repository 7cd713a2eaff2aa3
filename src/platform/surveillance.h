#pragma once

#include <filesystem>
#include <string>

namespace qova::platform {

// Tells when a file may have been written, without opening it: the system watches its
// folder (inotify on Linux). Where it cannot, the watch is inactive and the caller looks at
// the file on its own schedule, as it would without one.
class SurveillanceFichier {
  public:
    // Which writes are news: a writer's close (a file written whole, then closed), or every
    // write (a file its writers keep open, such as a database's journal).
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
    std::string nom_;
    int descripteur_ = -1;
    bool perdue_ = false;
};

}  // namespace qova::platform
