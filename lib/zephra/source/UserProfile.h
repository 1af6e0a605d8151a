#pragma once
// The player's online profile: one JSON object the storage service keeps as
// the player's own profile ("me"), cached here in its encoded form
// (ProfileCodec.h). Initialize loads it for one credential type, creating
// {"total_playtime":0} when the service has none (404); the game then writes
// it whole, merged or one field at a time. What a merge or a field write
// sends passes the field filter first: underscore members, and members the
// built-in default profile names with a value convertible to the default's
// type. Every write that succeeded is followed by a refresh (a read), and
// every refresh publishes the profile as event 5 on the refreshing thread.
//
// Operations 1018-1023 run at once or, with `async`, queued on the storage
// service's queue of the client's pool; the callback then gets (operation
// code, an empty text, result, caller data). Before Initialize succeeded the
// others answer -28 without queueing or sending anything; afterwards
// Initialize answers 0 and does nothing, whatever the credential type.
//
// The client's storage facade holds the profile (one per client;
// GetInstance and FreeInstance reach the process's client). Its texts are
// read and written under the profile's text lock, and GetProfile decodes
// under the profile lock of the facade, which also guards making and
// deleting it. Listeners are registered before operations run.

#include <json/value.h>

#include <atomic>
#include <string>

#include "lib/zephra/source/EncipheredText.h"
#include "lib/zephra/source/OperationCallback.h"
#include "lib/zephra/source/ZephraSimpleEventDispatcher.h"
#include "webtools/Mutex.h"

namespace zephra {

class Zephra;
struct AsyncRequestImpl;

class UserProfile final : public ZephraSimpleEventDispatcher<Json::Value> {
public:
    enum : int {
        kInitialize = 1018,
        kUpdateProfile = 1019,
        kMergeProfile = 1020,
        kUpdateProfileField = 1021,
        kRecreateProfile = 1022,
        kResetProfile = 1023,
        kProfileRefreshed = 5,  // the event of every refresh, with the profile
        kNotInitialized = -28,
        kNoMembers = -29,
        kEmptyList = -30,
        kFieldRefused = -31,
        kNoVisibility = 3,  // the storage service's empty visibility
    };

    // `lock` is the holder's profile lock (GetProfile decodes under it).
    UserProfile(Zephra& client, ovwebtools::Mutex& lock, const CipherKey& key);
    ~UserProfile();
    UserProfile(const UserProfile&) = delete;
    UserProfile& operator=(const UserProfile&) = delete;

    // The process client's profile, made on first use.
    static UserProfile* GetInstance();
    // Cancels and waits for the process client's profile operations, then
    // deletes its profile; nothing without a client or a profile.
    static void FreeInstance();
    // FreeInstance; 1.
    static int DestroyInstance();

    // -21 when the client is not initialised; else read (or created) and
    // cached: 0, or the first code that failed.
    int Initialize(int credentialType, bool async, OperationCallback callback, void* callerData);
    // The filtered members of `newProfile` over the cached profile, stored whole.
    int UpdateProfile(const Json::Value& newProfile, bool async, OperationCallback callback,
                      void* callerData);
    // The filtered members of `newProfile` sent with the operation "merge".
    int MergeProfile(const Json::Value& newProfile, bool async, OperationCallback callback, void* callerData);
    // The first member of `field` written under its name as the selector:
    // -29 without members, -31 when the filter refuses it. Queued, it is
    // written without a visibility.
    int UpdateProfileField(const Json::Value& field, int visibility, bool async, OperationCallback callback,
                           void* callerData);
    // The stored profile deleted and stored again without its underscore
    // members (nothing deleted when the cached profile does not decode).
    int RecreateProfile(bool async, OperationCallback callback, void* callerData);
    // The stored profile deleted; the refresh makes a new one.
    int ResetProfile(bool async, OperationCallback callback, void* callerData);
    // The decoded cached profile: 0, -28, or the decoding's code.
    int GetProfile(Json::Value& profile);

    // 0, -8 or -11; 0, -6 or -24 (ProfileCodec.h), under this profile's key.
    int EncodeProfile(const Json::Value& profile, std::string& text) const;
    int DecodeProfile(const std::string& text, Json::Value& profile) const;
    // Reads the stored profile into the cache (creating it on a 404) and
    // publishes it: 0, -30 for an empty answer, or the failing code.
    int RefreshProfile();
    // `object` keeps only what passes the filter: 0 or the default's decoding code.
    int FilterProfileFields(Json::Value& object);
    // `object` becomes the cached profile with the filtered members of
    // `object` over it: 0 or a decoding code.
    int MergeWithCachedProfile(Json::Value& object);
    // The decoded cached profile without underscore members, or the decoding
    // code as a JSON integer.
    Json::Value GetProfileWithoutUnderscoreFields();

    std::string GetCachedProfileText() { return ReadText(m_cachedProfile); }
    void SetCachedProfileText(const std::string& text) { WriteText(m_cachedProfile, text); }
    std::string GetDefaultProfileText() { return ReadText(m_defaultProfile); }
    void SetDefaultProfileText(const std::string& text) { WriteText(m_defaultProfile, text); }
    // The same as the cached profile's.
    std::string GetProfileText() { return GetCachedProfileText(); }
    void SetProfileText(const std::string& text) { SetCachedProfileText(text); }

    bool IsInitialized() const { return m_initialized.load(); }
    int GetCredentialType() const { return m_credentialType.load(); }

    // A queued operation run on the pool's worker (async false): its result.
    int RunTask(const AsyncRequestImpl& task);

private:
    int Queue(int operationCode, Json::Value parameters, OperationCallback callback, void* callerData);
    int RunInitialize(int credentialType);
    // The storage facade's write for "me": visibility, selector, operation;
    // followed by a refresh when it succeeded.
    // One of the two texts, under the text lock.
    std::string ReadText(const std::string& text);
    void WriteText(std::string& text, const std::string& value);
    int StoreAndRefresh(const Json::Value& value, int visibility, const std::string& selector,
                        const std::string& operation);

    Zephra& m_client;
    ovwebtools::Mutex& m_instanceLock;
    const CipherKey m_key;
    std::atomic<int> m_credentialType{-1};
    std::atomic<bool> m_initialized{false};
    ovwebtools::Mutex m_textLock;
    std::string m_cachedProfile;
    std::string m_defaultProfile;
};

}  // namespace zephra
