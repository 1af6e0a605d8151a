#include "lib/ovlive2/client/VonderUser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "lib/ovlive2/client/Utility.h"

namespace ovlive {

VonderUser::VonderUser(const BuildNames& names, size_t trophyListLimit)
    : VonderWebComponent(names), m_names(names), m_trophyListLimit(trophyListLimit) {}

std::string VonderUser::Head(int function) const {
    return "f|" + std::to_string(function) + "|i|" + std::to_string(GetGameId()) + "|u|" + UserUid() + "|";
}

int VonderUser::Refuse(int function) {
    if (m_observer) m_observer->OnRequestFailure(function, kBadArguments);
    return 0;
}

int VonderUser::sendSetUserStoreData(const char* key, const char* data) {
    if (key == nullptr || data == nullptr) return Refuse(kSetUserStoreData);
    const std::string line = Head(kSetUserStoreData) + "k|" + key + "|d|" + data + "|";
    Log("%s::sendSetUserStoreData before String2Blob -> buffer length= %d\n", m_names.user,
        static_cast<int>(line.size()));
    SendByPost(line);
    return 1;
}

int VonderUser::sendGetUserStoreData(const char* key, const char* user) {
    if (key == nullptr) return Refuse(kGetUserStoreData);
    std::string line = Head(kGetUserStoreData) + "k|" + key;
    if (user != nullptr) line += std::string("|un|") + user + "|";
    Log("%s::sendGetUserStoreData before String2Blob -> buffer = %s\n", m_names.user, line.c_str());
    SendByGet(line);
    return 1;
}

int VonderUser::sendUploadUserPhoto(const char* photo) {
    if (photo == nullptr) return Refuse(kUploadUserPhoto);
    std::string picture = photo;
    // An avatar reference goes without the suffix its reply joined to it.
    if (!picture.empty() && picture[0] == 's')
        picture = picture.substr(0, std::min<size_t>(picture.find('-'), 63));
    const std::string line = Head(kUploadUserPhoto) + "d|" + picture + "|";
    Log("%s::sendUploadUserPhoto before String2Blob -> buffer length = %d\n", m_names.user,
        static_cast<int>(line.size()));
    SendByPost(line);
    return 1;
}

int VonderUser::sendAwardTrophy(const int* trophies, int count) {
    if (trophies == nullptr || count <= 0) return Refuse(kAwardTrophy);
    std::string list;
    for (int i = 0; i < count; ++i) {
        const std::string number = (i > 0 ? "," : "") + std::to_string(trophies[i]);
        // The list holds whole numbers only: one that does not fit is left out.
        if (list.size() + number.size() > m_trophyListLimit) break;
        list += number;
    }
    const std::string line = Head(kAwardTrophy) + "t|" + list + "|";
    Log("%s::sendAwardTrophy before String2Blob -> buffer = %s\n", m_names.user, line.c_str());
    SendByGet(line);
    return 1;
}

void VonderUser::sendGetGameTrophyList(int page) {
    std::string line = Head(kGetGameTrophyList);
    if (page != -1) line += "p|" + std::to_string(page) + "|";
    SendByGet(line);
}

void VonderUser::SetUserId(const char* id) {
    std::lock_guard<std::mutex> hold(m_userIdLock);
    m_userId = id != nullptr ? id : "";
}

int VonderUser::GetUserId() const {
    std::lock_guard<std::mutex> hold(m_userIdLock);
    return std::atoi(m_userId.c_str());
}

int VonderUser::OnSuccessReply(int function) {
    const std::string payload = Rest();
    if (function == kGetUserStoreData) {
        m_notice.clear();
        // An optional notice prefix "n|VALUE|" comes before the function's fields.
        std::vector<char> field(payload.size() + 1);
        GetField(payload.c_str(), field.data(), 0, '|');
        int first = 0;
        if (std::string(field.data()) == "n") {
            GetField(payload.c_str(), field.data(), 1, '|');
            m_notice.assign(field.data(), std::min<size_t>(std::strlen(field.data()), 15));
            first = 2;
        }
        GetField(payload.c_str(), field.data(), first, '|');
        m_storedData = field.data();
        if (m_storedDataTarget) m_storedDataTarget(m_storedData);
    }
    if (m_observer) m_observer->OnRequestSuccess(function, payload.c_str(), static_cast<int>(payload.size()));
    return 1;
}

int VonderUser::OnFailureReply(int function) {
    const int code = NextTokenInt();
    if (function == kRegister && code == 48 && NextTokenIs("u")) m_suggestedName = NextToken().substr(0, 16);
    if (m_observer) m_observer->OnRequestFailure(function, code);
    return 1;
}

}  // namespace ovlive
