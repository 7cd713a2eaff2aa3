#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace qova::core {

// The start of a word: its first three ASCII letters in lower case (fewer for a shorter word),
// as a number below 27³.
using DebutDeMot = std::uint16_t;

// The place of a word start among 2^`bits`, shared with a few other starts.
constexpr unsigned place(DebutDeMot debut, unsigned bits) {
    return static_cast<unsigned>((debut * 0x9E3779B97F4A7C15u) >> (64 - bits));
}
// The bit of a word start among 64.
constexpr std::uint64_t bit_d_empreinte(DebutDeMot debut) {
    return std::uint64_t{1} << place(debut, 6);
}

// A set of word starts, those of the words of a list («dans in en dentro»: dan, in, en, den),
// and maybe a few others: each start stands for those that share its place, a set small
// enough to stay in the processor's nearest cache.
class Mots {
  public:
    // `listes`: ASCII words separated by spaces. Throws std::logic_error for any other
    // character, which no word start of Apercu can hold.
    Mots(std::initializer_list<std::string_view> listes);

    bool contient(DebutDeMot debut) const { return places_[place(debut, BITS)]; }
    // One bit per start, folded on 64 (see bit_d_empreinte).
    std::uint64_t empreinte() const { return empreinte_; }

  private:
    void ajouter(std::string_view liste);
    static constexpr unsigned BITS = 12;
    std::bitset<std::size_t{1} << BITS> places_;
    std::uint64_t empreinte_ = 0;
};

// What a sentence holds, found by one pass over its bytes: the start of each of its words and
// its digits. A word here is a run of ASCII letters (an accented letter splits «mañana» into
// «ma» and «ana»). Each pattern of the analyser needs one of a few words (a weekday, «fin»,
// «dans»…) or a digit: a sentence that lacks them all is not searched for it. Cutting words
// out of a sentence never adds one, so the overview of a text also serves what is left of it.
class Apercu {
  public:
    explicit Apercu(std::string_view texte);

    // Whether the text may hold a word starting as one of `mots`: never false when it does.
    bool contient(const Mots& mots) const;
    // A decimal digit of any script (see contient_chiffre).
    bool chiffre() const { return chiffre_; }
    // Runs of ASCII digits, and the digits of the longest.
    std::size_t nombres() const { return nombres_; }
    std::size_t plus_long_nombre() const { return plus_long_nombre_; }
    // A full stop.
    bool point() const { return point_; }

  private:
    // Word starts kept; a text with more different ones is deemed to hold every word.
    static constexpr std::size_t DEBUTS_MAX = 32;

    void noter(DebutDeMot debut);

    std::array<DebutDeMot, DEBUTS_MAX> debuts_{};
    std::size_t nombre_debuts_ = 0;
    // Tells most sets of words apart from the text's in one step: disjoint footprints share no
    // word start.
    std::uint64_t empreinte_ = 0;
    bool chiffre_ = false;
    std::size_t nombres_ = 0;
    std::size_t plus_long_nombre_ = 0;
    bool point_ = false;
    // Every word is deemed present: too many words, or a character that the patterns' caseless
    // matching takes for an ASCII letter (U+017F for «s», U+212A for «k»).
    bool tout_ = false;
};

}  // namespace qova::core
