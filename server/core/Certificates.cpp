#include "server/core/Certificates.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <memory>

namespace larkserver {

namespace {

template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Freer<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;

std::string OpenSslError(const char* what) {
    const unsigned long code = ERR_get_error();
    char text[256] = "";
    if (code != 0) ERR_error_string_n(code, text, sizeof text);
    return std::string(what) + (code != 0 ? std::string(": ") + text : std::string());
}

bool AddExtension(X509* cert, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (ext == nullptr) return false;
    const bool added = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return added;
}

std::string BioText(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

bool WriteFile(const std::string& path, const std::string& text, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 && done == text.size();
}

}  // namespace

bool MakeSelfSigned(const CertificateSpec& spec, std::string& certPem, std::string& keyPem,
                    std::string& error) {
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key) {
        error = OpenSslError("EC key");
        return false;
    }
    CertPtr cert(X509_new());
    if (!cert) {
        error = OpenSslError("certificate");
        return false;
    }
    X509_set_version(cert.get(), 2);
    // A random serial: two certificates of one name never look alike to a client's cache.
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    serial[0] &= 0x7f;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
    BN_free(number);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), static_cast<long>(spec.validDays) * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(spec.commonName.c_str()), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);

    std::string altNames;
    for (const std::string& ip : spec.ipAddresses) altNames += (altNames.empty() ? "IP:" : ",IP:") + ip;
    for (const std::string& dns : spec.dnsNames) altNames += (altNames.empty() ? "DNS:" : ",DNS:") + dns;
    const bool extended = AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") &&
                          AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") &&
                          AddExtension(cert.get(), NID_ext_key_usage, "serverAuth") &&
                          AddExtension(cert.get(), NID_subject_key_identifier, "hash") &&
                          (altNames.empty() || AddExtension(cert.get(), NID_subject_alt_name, altNames));
    if (!extended) {
        error = OpenSslError("certificate extensions");
        return false;
    }
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
        error = OpenSslError("signing");
        return false;
    }
    BioPtr certBio(BIO_new(BIO_s_mem())), keyBio(BIO_new(BIO_s_mem()));
    if (!certBio || !keyBio || PEM_write_bio_X509(certBio.get(), cert.get()) != 1 ||
        PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        error = OpenSslError("PEM");
        return false;
    }
    certPem = BioText(certBio.get());
    keyPem = BioText(keyBio.get());
    return true;
}

bool WriteSelfSigned(const CertificateSpec& spec, const std::string& certPath, const std::string& keyPath,
                     std::string& error) {
    std::string cert, key;
    if (!MakeSelfSigned(spec, cert, key, error)) return false;
    if (!WriteFile(keyPath, key, 0600) || !WriteFile(certPath, cert, 0644)) {
        error = "cannot write " + certPath + " and " + keyPath;
        return false;
    }
    return true;
}

}  // namespace larkserver
