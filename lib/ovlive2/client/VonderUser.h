#pragma once
// The older community client's user requests: the request lines of stored
// data (65, 66), the photo upload (71), trophies (85) and the game's trophy
// list (86), and the decoders of the service's user replies: country (53),
// lists (63, 103), one entry (64), numbers (67, 69, 79), the avatar (70), the
// user's information (81), function 90's values and 99's raw text. Reply
// texts are cut at their fields' sizes; a list keeps at most kListLimit
// entries, whatever its separators announce.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "lib/ovlive2/client/VonderWebComponent.h"

namespace ovlive {

struct UserListEntry {
    std::string first, second;
    int number = 0;
};

// What the user replies brought, as the service's fields.
struct UserFields {
    std::string secondValue, thirdValue, country, ninthValue, tenthValue, twelfthValue;
    bool fourthValue = false, eleventhValue = false;
    int thirteenthValue = 0, fourteenthValue = 0;
    std::vector<UserListEntry> listA, listB;  // functions 63 and 103
    UserListEntry single{"", "", -1};         // function 64
    bool singleFlag = false;
    double numberValue = 0;
    std::string avatarReference, avatarSuffix;
    std::string secondAvatarReference, secondAvatarSuffix;  // an avatar reply with a notice
    int valueB67 = 0, valueC67 = 0, value79 = 0, value69 = -1;
    std::string text90, short90;
    int number90 = 0;
    std::string rawText;  // function 99
};

class VonderUser : public VonderWebComponent {
public:
    enum Function {
        kRegister = 11,
        kGetCountry = 53,
        kGetListA = 63,
        kGetSingleEntry = 64,
        kGetNumbers = 67,
        kGetValue69 = 69,
        kGetUserAvatar = 70,
        kGetValue79 = 79,
        kGetUserInfo = 81,
        kGetValues90 = 90,
        kGetRawText = 99,
        kGetListB = 103,
        kGetUserStoreData = 65,
        kSetUserStoreData = 66,
        kUploadUserPhoto = 71,
        kAwardTrophy = 85,
        kGetGameTrophyList = 86,
    };
    // Missing arguments report this code and send nothing.
    static constexpr int kBadArguments = -100;
    static constexpr size_t kListLimit = 4096;

    VonderUser(const BuildNames& names, size_t trophyListLimit);

    int sendSetUserStoreData(const char* key, const char* data);
    int sendGetUserStoreData(const char* key, const char* user);
    int sendUploadUserPhoto(const char* photo);
    int sendAwardTrophy(const int* trophies, int count);
    void sendGetGameTrophyList(int page);

    // Called from the main thread while the worker builds requests.
    void SetUserId(const char* id);
    int GetUserId() const;
    // Receives the data of each stored-data reply before the observer hears of it.
    using StoredDataTarget = std::function<void(const std::string& data)>;
    void SetStoredDataTarget(StoredDataTarget target) { m_storedDataTarget = std::move(target); }
    const std::string& StoredData() const { return m_storedData; }
    const std::string& Notice() const { return m_notice; }
    const std::string& SuggestedName() const { return m_suggestedName; }
    const UserFields& Fields() const { return m_fields; }

protected:
    int OnSuccessReply(int function) override;
    int OnFailureReply(int function) override;
    // Reads a success reply's payload into the fields of its function.
    void Decode(int function, const std::string& payload);

private:
    std::string Head(int function) const;
    int Refuse(int function);
    void SetUserIdText(const std::string& id);

    const BuildNames& m_names;
    const size_t m_trophyListLimit;
    mutable std::mutex m_userIdLock;
    std::string m_userId;
    StoredDataTarget m_storedDataTarget;
    std::string m_storedData;
    std::string m_notice;
    std::string m_suggestedName;
    UserFields m_fields;
};

class OVVonderUser : public VonderUser {
public:
    OVVonderUser() : VonderUser(kPhoneNames, 899) {}
};
class OVVonderUserIPad : public VonderUser {
public:
    OVVonderUserIPad() : VonderUser(kTabletNames, 255) {}
};

}  // namespace ovlive
