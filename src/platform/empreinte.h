#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace qova::platform {

// A SHA-256 digest fed block by block, as a download arrives.
class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void ajouter(std::string_view bloc);
    // The digest as 64 lowercase hexadecimal digits; ends the computation.
    std::string hex();

  private:
    struct Etat;
    std::unique_ptr<Etat> etat_;
};

}  // namespace qova::platform
