#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

struct pcre2_real_code_8;

namespace qova::core {

// Spans of one match, in bytes; an unset group has no span.
class Correspondance {
  public:
    // Groups a pattern may hold, the whole match included.
    static constexpr std::size_t GROUPES_MAX = 17;
    // Start of an unset group.
    static constexpr std::size_t NON_DEFINI = static_cast<std::size_t>(-1);

    // `vecteur` holds `nombre` pairs of start and end, NON_DEFINI for an unset group; only
    // those are copied.
    Correspondance(const std::size_t* vecteur, std::size_t nombre);

    std::size_t debut() const { return spans_[0]; }
    std::size_t fin() const { return spans_[1]; }
    bool present(std::size_t groupe) const {
        return groupe < nombre_ && spans_[2 * groupe] != NON_DEFINI;
    }
    // The group's text in `texte` (the subject), empty when unset.
    std::string_view groupe(std::string_view texte, std::size_t groupe) const;

  private:
    // Start and end of each group, in turn; the first `nombre_` pairs are set.
    std::array<std::size_t, 2 * GROUPES_MAX> spans_;
    std::size_t nombre_;
};

// One regular expression (Unicode-aware, caseless) shared by every thread; each thread matches
// with its own match data, kept for the thread's life. It is compiled on its first search and
// JIT-compiled (when available) only once it has served a few searches: a one-shot command uses
// few patterns a few times each, and compiling all of them, or JIT-compiling any, would cost it
// more than its searches do.
class Motif {
  public:
    enum class Ancrage { libre, ici };

    // Searches interpreted before the pattern is JIT-compiled.
    static constexpr unsigned RECHERCHES_AVANT_JIT = 8;

    // Writes out a pattern's source.
    using Fabrique = std::string (*)();

    explicit Motif(std::string_view source, Ancrage ancrage = Ancrage::libre);
    // The source is written out at the first search: a pattern a command never searches costs
    // it nothing, not even the text of its source.
    explicit Motif(Fabrique fabrique, Ancrage ancrage = Ancrage::libre);
    ~Motif();
    Motif(const Motif&) = delete;
    Motif& operator=(const Motif&) = delete;

    // The leftmost match starting at or after `depuis` (exactly at `depuis` when anchored).
    // `texte` must be well-formed UTF-8 (see TexteUtf8): it is not checked again. A search
    // that exceeds the engine's backtracking limits counts as no match. Throws
    // std::logic_error when the source is not a valid pattern.
    std::optional<Correspondance> chercher(std::string_view texte, std::size_t depuis = 0) const;

    // `texte` with every non-overlapping match replaced by `par`.
    std::string remplacer_tout(std::string_view texte, std::string_view par) const;

  private:
    // The compiled pattern, compiled by the first caller.
    pcre2_real_code_8* code() const;
    // The JIT-compiled copy this search may use, made once enough searches were made; null
    // while the interpreter serves.
    pcre2_real_code_8* code_jit() const;

    // Written out by `fabrique_`, when given, at the first compilation.
    mutable std::string source_;
    Fabrique fabrique_ = nullptr;
    std::uint32_t options_;
    mutable std::once_flag compile_;
    mutable pcre2_real_code_8* code_ = nullptr;
    mutable std::atomic<unsigned> recherches_{0};
    mutable std::once_flag jit_fait_;
    mutable std::atomic<pcre2_real_code_8*> jit_{nullptr};
};

}  // namespace qova::core
