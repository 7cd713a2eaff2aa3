#pragma once

#include <string>
#include <string_view>

namespace qova::core {

// The text as well-formed UTF-8: each ill-formed sequence becomes U+FFFD, everything else is
// kept byte for byte. Text from a terminal or a file may hold any bytes, and what it becomes
// is stored, exported as JSON and matched with UTF checks turned off, all of which need it.
std::string utf8_repare(std::string_view texte);

// Whether `texte` is well-formed UTF-8 already, so that utf8_repare would return it unchanged.
bool utf8_valide(std::string_view texte);

// A text checked once and then known to be well-formed UTF-8: the caller's own bytes when they
// already are (no copy), else their repaired copy. It views the caller's text, which must
// outlive it; it is meant to live for one call that hands the text to several readers.
class TexteUtf8 {
  public:
    explicit TexteUtf8(std::string_view texte);
    TexteUtf8(const TexteUtf8&) = delete;
    TexteUtf8& operator=(const TexteUtf8&) = delete;

    std::string_view vue() const { return vue_; }

  private:
    std::string repare_;
    std::string_view vue_;
};

}  // namespace qova::core
