#include "support/Digest.h"

#include <openssl/evp.h>

#include <cstring>

namespace app {

std::string md5HexString(const std::string& text) {
    // The text travels as a zero-terminated byte string: an embedded zero
    // ends what is hashed.
    size_t length = std::strlen(text.c_str());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_Digest(text.data(), length, digest, &digestLength, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < digestLength; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

}  // namespace app
