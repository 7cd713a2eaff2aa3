#pragma once

#include <cstddef>
#include <filesystem>
#include <mutex>

#include <spdlog/sinks/base_sink.h>

#include "platform/files/fichier_ajout.h"

namespace qova::app {

// A log file that never grows past `taille_max`: before a line would make it reach that size,
// "x.log.2" is dropped, "x.log.1" becomes "x.log.2", "x.log" becomes "x.log.1", and the line
// starts a new "x.log". Backups keep the log's full name with a number after it. Each line is
// written when it is logged, by one write on a file opened for appending, so that nothing
// waits in memory for a crash to lose and two processes' lines never interleave.
class SortieRotative final : public spdlog::sinks::base_sink<std::mutex> {
  public:
    // Opens (appending to) or creates the file and its folders; throws spdlog::spdlog_ex when it
    // cannot.
    SortieRotative(std::filesystem::path fichier, std::size_t taille_max, int anciens);
    ~SortieRotative() override;
    SortieRotative(const SortieRotative&) = delete;
    SortieRotative& operator=(const SortieRotative&) = delete;

    const std::filesystem::path& fichier() const { return fichier_; }

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override {}

  private:
    // Whether the file could be opened.
    bool ouvrir();
    void tourner();
    std::filesystem::path ancien(int numero) const;

    std::filesystem::path fichier_;
    std::size_t taille_max_;
    int anciens_;
    platform::FichierAjout sortie_;
    std::size_t taille_ = 0;
};

}  // namespace qova::app
