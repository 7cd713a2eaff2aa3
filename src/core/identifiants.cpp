/*
 * Both ids come from one random UUID source; the local form drops its four dashes, then keeps 20
 * of the 32 digits left.
 */
#include "core/identifiants.h"

#include <uuid/uuid.h>

#include <algorithm>

namespace qova::core {

std::string uuid4() {
    uuid_t brut;
    uuid_generate_random(brut);
    char texte[37];
    uuid_unparse_lower(brut, texte);
    return texte;
}

std::string nouvel_id_local() {
    std::string chiffres = uuid4();
    chiffres.erase(std::remove(chiffres.begin(), chiffres.end(), '-'), chiffres.end());
    return "loc_" + chiffres.substr(0, 20);
}

}  // namespace qova::core
