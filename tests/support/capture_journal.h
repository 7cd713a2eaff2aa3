#pragma once

#include <memory>
#include <sstream>
#include <string>

#include <spdlog/sinks/ostream_sink.h>

#include "platform/system/journal.h"

namespace qova::test {

// Captures every log record made while it lives, one line "LEVEL logger: message" each.
class CaptureJournal {
  public:
    CaptureJournal() : flux_(std::make_shared<std::ostringstream>()) {
        auto sortie = std::make_shared<spdlog::sinks::ostream_sink_mt>(*flux_, true);
        sortie->set_pattern("%l %n: %v");
        platform::definir_sorties({sortie});
    }
    ~CaptureJournal() { platform::definir_sorties({}); }
    CaptureJournal(const CaptureJournal&) = delete;
    CaptureJournal& operator=(const CaptureJournal&) = delete;

    std::string texte() const { return flux_->str(); }

  private:
    std::shared_ptr<std::ostringstream> flux_;
};

}  // namespace qova::test
