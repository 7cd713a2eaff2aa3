/*
 * Computes a SHA-256 digest with OpenSSL: the constructor starts it, `ajouter` feeds it, and `hex`
 * finishes it, so it comes last and once.
 */
#include "platform/empreinte.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace qova::platform {

// Frees the context even when the Sha256 constructor throws, since etat_ is already built by then.
struct Sha256::Etat {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Etat() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : etat_(std::make_unique<Etat>()) {
    if (!etat_->ctx || EVP_DigestInit_ex(etat_->ctx, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 indisponible");
}

Sha256::~Sha256() = default;

void Sha256::ajouter(std::string_view bloc) {
    EVP_DigestUpdate(etat_->ctx, bloc.data(), bloc.size());
}

std::string Sha256::hex() {
    unsigned char octets[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_DigestFinal_ex(etat_->ctx, octets, &n);
    static constexpr char CHIFFRES[] = "0123456789abcdef";
    std::string texte;
    for (unsigned int i = 0; i < n; ++i) {
        // High four bits first: the byte 0x3A gives "3a".
        texte += CHIFFRES[octets[i] >> 4];
        texte += CHIFFRES[octets[i] & 0xF];
    }
    return texte;
}

}  // namespace qova::platform
