#include "webtools/Des.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>
#include <mutex>

#include "webtools/ErrorCodes.h"
#include "webtools/Log.h"

namespace ovwebtools {

namespace {

constexpr std::size_t kKeyBytes = 8;
constexpr std::size_t kBlockBytes = 8;

// The library context with the legacy and default providers, and the cipher
// fetched from it; made on first use, under the lock.
struct DesCipher {
    std::mutex lock;
    bool tried = false;
    std::string moduleFolder;  // empty: OpenSSL's own
    OSSL_LIB_CTX* context = nullptr;
    OSSL_PROVIDER* legacy = nullptr;
    OSSL_PROVIDER* base = nullptr;
    EVP_CIPHER* cipher = nullptr;

    void Drop() {
        EVP_CIPHER_free(cipher);
        if (legacy != nullptr) OSSL_PROVIDER_unload(legacy);
        if (base != nullptr) OSSL_PROVIDER_unload(base);
        OSSL_LIB_CTX_free(context);
        cipher = nullptr;
        legacy = base = nullptr;
        context = nullptr;
        tried = false;
    }
    ~DesCipher() { Drop(); }

    // The cipher, loading it on the first call; null when it cannot be had.
    EVP_CIPHER* Get() {
        if (tried) return cipher;
        tried = true;
        context = OSSL_LIB_CTX_new();
        if (context == nullptr) return nullptr;
        if (!moduleFolder.empty()) OSSL_PROVIDER_set_default_search_path(context, moduleFolder.c_str());
        legacy = OSSL_PROVIDER_load(context, "legacy");
        base = OSSL_PROVIDER_load(context, "default");
        if (legacy == nullptr || base == nullptr) {
            Log(kLogMajor, "DES: OpenSSL's legacy provider could not be loaded");
            return nullptr;
        }
        cipher = EVP_CIPHER_fetch(context, "DES-ECB", nullptr);
        if (cipher == nullptr) Log(kLogMajor, "DES: the cipher is not available");
        return cipher;
    }
};

DesCipher& Des() {
    static DesCipher* des = new DesCipher();  // kept to the end: nothing frees it during exit
    return *des;
}

struct CipherContext {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(context); }
};

std::uint32_t RunDes(bool encrypt, const std::string& key, const std::string& bytes, std::string& out) {
    out.clear();
    if (key.size() < kKeyBytes) return kErrorBadArgument;
    if (!encrypt && (bytes.empty() || bytes.size() % kBlockBytes != 0)) return kErrorBadArgument;
    DesCipher& des = Des();
    std::lock_guard<std::mutex> hold(des.lock);
    EVP_CIPHER* cipher = des.Get();
    if (cipher == nullptr) return kErrorCipherUnavailable;
    CipherContext made;
    if (made.context == nullptr) return kErrorNoMemory;
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    if (EVP_CipherInit_ex2(made.context, cipher, keyBytes, nullptr, encrypt ? 1 : 0, nullptr) != 1)
        return kErrorCipherUnavailable;
    std::string result(bytes.size() + kBlockBytes, '\0');
    auto* to = reinterpret_cast<unsigned char*>(result.data());
    int written = 0, last = 0;
    const bool ok =
        EVP_CipherUpdate(made.context, to, &written, reinterpret_cast<const unsigned char*>(bytes.data()),
                         static_cast<int>(bytes.size())) == 1 &&
        EVP_CipherFinal_ex(made.context, to + written, &last) == 1;
    if (!ok) return encrypt ? kErrorCipherUnavailable : kErrorBadArgument;
    result.resize(static_cast<std::size_t>(written + last));
    out = std::move(result);
    return kOk;
}

}  // namespace

std::uint32_t DesEcbEncrypt(const std::string& key, const std::string& bytes, std::string& out) {
    return RunDes(true, key, bytes, out);
}

std::uint32_t DesEcbDecrypt(const std::string& key, const std::string& bytes, std::string& out) {
    return RunDes(false, key, bytes, out);
}

void ReloadDesProviderForTests(const std::string& moduleFolder) {
    DesCipher& des = Des();
    std::lock_guard<std::mutex> hold(des.lock);
    des.Drop();
    des.moduleFolder = moduleFolder;
}

}  // namespace ovwebtools
