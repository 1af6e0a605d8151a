#pragma once
// The older community client's user requests: the request lines of stored
// data (65, 66), the photo upload (71), trophies (85) and the game's trophy
// list (86), and the decoders of their replies that the state object reads.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "lib/ovlive2/client/VonderWebComponent.h"

namespace ovlive {

class VonderUser : public VonderWebComponent {
public:
    enum Function {
        kRegister = 11,
        kGetUserStoreData = 65,
        kSetUserStoreData = 66,
        kUploadUserPhoto = 71,
        kAwardTrophy = 85,
        kGetGameTrophyList = 86,
    };
    // Missing arguments report this code and send nothing.
    static constexpr int kBadArguments = -100;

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

protected:
    int OnSuccessReply(int function) override;
    int OnFailureReply(int function) override;

private:
    std::string Head(int function) const;
    int Refuse(int function);

    const BuildNames& m_names;
    const size_t m_trophyListLimit;
    mutable std::mutex m_userIdLock;
    std::string m_userId;
    StoredDataTarget m_storedDataTarget;
    std::string m_storedData;
    std::string m_notice;
    std::string m_suggestedName;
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
