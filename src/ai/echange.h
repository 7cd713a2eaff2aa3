#pragma once

// The HTTP exchanges of the network providers, with the JSON they carry.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/network/http.h"

namespace qova::ai {

using Json = nlohmann::ordered_json;
using Entetes = std::vector<std::pair<std::string, std::string>>;

// Sends a prepared request with its time-out and answer cap; fails like platform::envoyer.
// Tests give their own (a shorter time-out, a test certificate authority).
using Transport = std::function<platform::ReponseHttp(const platform::RequeteHttp&,
                                                      const platform::OptionsHttp&)>;

// The platform's HTTP client.
Transport transport_par_defaut();

// The largest provider answer read.
inline constexpr std::size_t TAILLE_REPONSE_MAX = 1'000'000;
// How long a network provider waits for a reply, in seconds.
inline constexpr double DELAI_REPONSE_S = 30.0;

// `url` without its trailing "/".
std::string sans_barres_finales(std::string url);

// A key can go into a header: no control character (a pasted line break, for instance).
bool cle_utilisable(std::string_view cle);

// A value as text: a string as it is, anything else as its JSON.
std::string en_texte(const Json& valeur);

// `corps` as sent: ASCII only, non-ASCII as \u escapes; text that is not valid UTF-8 is
// replaced rather than refused, so the sentence still goes.
std::string en_json(const Json& corps);

// POSTs `corps` as JSON (ASCII only, non-ASCII as \u escapes) and returns the parsed answer.
// "Content-Type" is "application/json" unless `entetes` names it. Any transport failure, an
// error status (a redirect included) or an answer that is not JSON throws IAInjoignable.
Json _post_json(const std::string& url, const Entetes& entetes, const Json& corps, double timeout,
                const Transport& transport);

// GETs `url`: (status, parsed answer) for a 2xx answer, an empty body counting as {}; (status,
// {}) for any other status. Transport failures (platform::ErreurHttp) and an answer that is not
// JSON reach the caller.
std::pair<long, Json> _get_json(const std::string& url, const Entetes& entetes, double timeout,
                                const Transport& transport);

}  // namespace qova::ai
