#include "lib/ovsociallib/src/SocialLibrary.h"

namespace sociallib {

void NullSocialLibrary::InitNetwork(int) {}

bool NullSocialLibrary::IsNetworkSupported(int) const {
    return false;
}

void NullSocialLibrary::CreateCommunityAdapter() {}

bool NullSocialLibrary::GetMinimumVersion(std::string&) const {
    return false;
}

bool NullSocialLibrary::GetLatestVersion(std::string&) const {
    return false;
}

}  // namespace sociallib
