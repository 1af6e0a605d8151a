#include "webtools/ProcessCrypto.h"

#include <openssl/crypto.h>

namespace ovwebtools {

bool InitCryptoForProcess() {
    // The first initialisation decides whether the exit cleanup is registered.
    return OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
}

}  // namespace ovwebtools
