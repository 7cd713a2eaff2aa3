#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qova::ui {

// Layout under which a saved size was chosen; an id without a mark counts as 1, the earlier
// smaller single-alert layout.
inline constexpr int MISE_EN_PAGE = 2;
// The note window's id in the store.
inline constexpr const char* CLE_POSITION = "principal";

struct Geometrie {
    int x = 0, y = 0, largeur = 0, hauteur = 0;
    bool operator==(const Geometrie&) const = default;
};

// Saved window geometries, "positions.json". A missing or malformed file reads as empty;
// writes go through a sibling temporary file renamed over the target, so a reader never sees
// half a file. A failed write throws, and the caller decides what it may not lose.
class Positions {
  public:
    explicit Positions(std::filesystem::path chemin);

    bool marque(const std::string& id) const;
    std::optional<Geometrie> get(const std::string& id) const;
    void set(const std::string& id, int x, int y, int largeur, int hauteur);

    const std::filesystem::path& chemin() const { return chemin_; }

  private:
    void charger();
    void ecrire() const;

    std::filesystem::path chemin_;
    // Ids in the order they were first stored.
    std::vector<std::pair<std::string, std::vector<int>>> data_;
    std::vector<std::pair<std::string, int>> marques_;
};

}  // namespace qova::ui
