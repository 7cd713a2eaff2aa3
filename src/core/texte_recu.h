#pragma once

#include <string>
#include <string_view>

namespace qova::core {

// Text that came from a server (an AI's answer, a companion alert's body or title) as it may be
// stored and shown: well-formed UTF-8, line and paragraph breaks and tabs turned into spaces,
// every other control character and the invisible format characters removed (zero-width
// spaces, byte-order marks, bidi embeddings, overrides and isolates, which would otherwise
// reverse or hide what the window and `liste` print), then trimmed. The joiners that emoji and
// some scripts need stay.
std::string texte_recu(std::string_view texte);

// Whether an identifier from outside is plain printable text: non-empty, well-formed UTF-8,
// without any character that texte_recu would change or trim, so that the id `liste` prints is the
// one `terminer` and `supprimer` find.
bool identifiant_lisible(std::string_view id);

}  // namespace qova::core
