#pragma once
// Self-signed TLS certificates made with OpenSSL: an EC key (P-256) and a
// certificate that is its own authority, for the given addresses and names.
// The server makes one for a data folder on its first start; tests make
// theirs, and an unrelated one to see trust fail.

#include <string>
#include <vector>

namespace larkserver {

struct CertificateSpec {
    std::string commonName = "larkserver";
    int validDays = 365;
    std::vector<std::string> ipAddresses = {"127.0.0.1"};
    std::vector<std::string> dnsNames = {"localhost"};
};

// PEM texts of the certificate and its key; false with the reason in `error`.
bool MakeSelfSigned(const CertificateSpec& spec, std::string& certPem, std::string& keyPem,
                    std::string& error);
// Writes both to files (the key readable by its owner only).
bool WriteSelfSigned(const CertificateSpec& spec, const std::string& certPath, const std::string& keyPath,
                     std::string& error);

}  // namespace larkserver
