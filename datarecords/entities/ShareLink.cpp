/*
 * Builds share links from one host text, shared by the whole program and empty until it is set.
 */
#include "datarecords/entities/ShareLink.h"

#include "master_libs/Kesto/core/StringUtil.h"

namespace {

std::string& Host() {
    // Constructed on first use, so it is ready even for a call made during static initialisation.
    static std::string host;
    return host;
}

}  // namespace

void SetShareLinkHost(const std::string& host) {
    Host() = host;
}

const std::string& GetShareLinkHost() {
    return Host();
}

std::string MakeShareLink(const std::string& gameCode) {
    return Host() + "/redir/?from=BRMR&op=IPHO&game=" + kesto::core::UrlEncode(gameCode) + "&ctg=FBOOK";
}
