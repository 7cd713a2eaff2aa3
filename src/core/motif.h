#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct pcre2_real_code_8;

namespace qova::core {

// Spans of one match, in bytes; an unset group has no span.
class Correspondance {
  public:
    // Groups a pattern may hold, the whole match included.
    static constexpr std::size_t GROUPES_MAX = 16;
    using Span = std::optional<std::pair<std::size_t, std::size_t>>;

    Correspondance(const std::array<Span, GROUPES_MAX>& spans, std::size_t nombre)
        : spans_(spans), nombre_(nombre) {}

    std::size_t debut() const { return spans_[0]->first; }
    std::size_t fin() const { return spans_[0]->second; }
    bool present(std::size_t groupe) const {
        return groupe < nombre_ && spans_[groupe].has_value();
    }
    // The group's text in `texte` (the subject), empty when unset.
    std::string_view groupe(std::string_view texte, std::size_t groupe) const;

  private:
    std::array<Span, GROUPES_MAX> spans_;
    std::size_t nombre_;
};

// One regular expression compiled once (Unicode-aware, caseless, JIT when available) and then
// shared read-only by every thread; each thread matches with its own match data, kept for the
// thread's life.
class Motif {
  public:
    enum class Ancrage { libre, ici };

    explicit Motif(std::string_view source, Ancrage ancrage = Ancrage::libre);
    ~Motif();
    Motif(const Motif&) = delete;
    Motif& operator=(const Motif&) = delete;

    // The leftmost match starting at or after `depuis` (exactly at `depuis` when anchored).
    // `texte` must be well-formed UTF-8 (see TexteUtf8): it is not checked again. A search
    // that exceeds the engine's backtracking limits counts as no match.
    std::optional<Correspondance> chercher(std::string_view texte, std::size_t depuis = 0) const;

    // `texte` with every non-overlapping match replaced by `par`.
    std::string remplacer_tout(std::string_view texte, std::string_view par) const;

  private:
    pcre2_real_code_8* code_;
    bool jit_ = false;
};

}  // namespace qova::core
