#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/apercu.h"

namespace qova::core {

// Names and nouns that hold a time word without naming a moment («Mardi gras», «le journal de
// 13h», "Saturday Night Live", "the Monday meeting", «el club de los viernes», «lune de miel»),
// hidden from the time rules and given back in the body.
class NomsMasques {
  public:
    // `texte` with each such name replaced by one private-use character. `apercu`: that of
    // `texte`.
    std::string masquer(std::string_view texte, const Apercu& apercu);
    // `corps` with the names hidden by `masquer` put back.
    std::string rendre(std::string_view corps) const;

  private:
    std::vector<std::string> noms_;
};

}  // namespace qova::core
