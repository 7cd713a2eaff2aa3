#include "core/json_borne.h"

#include <fstream>
#include <istream>
#include <streambuf>

namespace qova::core {
namespace {

using json = nlohmann::ordered_json;

json::parser_callback_t limite_profondeur() {
    return [](int profondeur, json::parse_event_t, json&) {
        if (profondeur >= PROFONDEUR_JSON_MAX) throw JsonRefuse("JSON trop imbriqué");
        return true;
    };
}

// A view of another stream buffer that ends after `max` bytes and remembers that more was
// there, so that an endless or huge input stops the parser instead of filling memory.
class TamponBorne final : public std::streambuf {
  public:
    TamponBorne(std::streambuf& source, std::size_t max) : source_(source), reste_(max) {}
    bool depasse() const { return depasse_; }

  protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (reste_ == 0) {
            depasse_ = source_.sgetc() != traits_type::eof();
            return traits_type::eof();
        }
        auto lus = source_.sgetn(
            tampon_, static_cast<std::streamsize>(std::min<std::size_t>(reste_, sizeof tampon_)));
        if (lus <= 0) return traits_type::eof();
        reste_ -= static_cast<std::size_t>(lus);
        setg(tampon_, tampon_, tampon_ + lus);
        return traits_type::to_int_type(*gptr());
    }

  private:
    std::streambuf& source_;
    std::size_t reste_;
    bool depasse_ = false;
    char tampon_[64 * 1024];
};

}  // namespace

json lire_json(std::string_view texte) {
    return json::parse(texte, limite_profondeur());
}

json lire_json_fichier(const std::filesystem::path& chemin, std::size_t max) {
    std::ifstream fichier(chemin, std::ios::binary);
    if (!fichier) throw std::runtime_error("fichier introuvable ou illisible : " + chemin.string());
    TamponBorne borne(*fichier.rdbuf(), max);
    std::istream flux(&borne);
    auto trop_gros = [&] {
        return JsonRefuse("fichier JSON trop volumineux : " + chemin.string());
    };
    json document;
    try {
        document = json::parse(flux, limite_profondeur());
    } catch (const json::parse_error&) {
        if (borne.depasse()) throw trop_gros();
        throw;
    }
    // The parser reads to the end: a valid prefix of a larger file is refused too.
    if (borne.depasse()) throw trop_gros();
    return document;
}

}  // namespace qova::core
