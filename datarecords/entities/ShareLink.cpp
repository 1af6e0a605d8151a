#include "datarecords/entities/ShareLink.h"

namespace {

std::string& Host() {
    static std::string host;
    return host;
}

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

std::string PercentEncoded(const std::string& text) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (IsUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        }
    }
    return out;
}

}  // namespace

void SetShareLinkHost(const std::string& host) { Host() = host; }

const std::string& GetShareLinkHost() { return Host(); }

std::string MakeShareLink(const std::string& gameCode) {
    return Host() + "/redir/?from=BRMR&op=IPHO&game=" + PercentEncoded(gameCode) + "&ctg=FBOOK";
}
