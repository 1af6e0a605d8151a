#include "lib/zephra/source/UserProfile.h"

#include <utility>
#include <vector>

#include "lib/zephra/source/AsyncRequestImpl.h"
#include "lib/zephra/source/BaseJSONServiceResponse.h"
#include "lib/zephra/source/ProfileCodec.h"
#include "lib/zephra/source/ThreadManager.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Bramholt.h"

namespace zephra {

namespace {

constexpr const char* kMe = "me";

Json::Value OneMember(const char* name, const Json::Value& value) {
    Json::Value object(Json::objectValue);
    object[name] = value;
    return object;
}

}  // namespace

UserProfile::UserProfile(Zephra& client, ovwebtools::Mutex& lock, const CipherKey& key)
    : m_client(client), m_instanceLock(lock), m_key(key) {}

UserProfile::~UserProfile() = default;

UserProfile* UserProfile::GetInstance() {
    return Zephra::GetInstance()->GetZephraBramholt().GetUserProfile();
}

void UserProfile::FreeInstance() {
    // Freeing must not make a client.
    if (Zephra* client = Zephra::GetExistingInstance()) client->GetZephraBramholt().FreeUserProfile();
}

int UserProfile::DestroyInstance() {
    FreeInstance();
    return 1;
}

int UserProfile::Queue(int operationCode, Json::Value parameters, OperationCallback callback,
                       void* callerData) {
    auto* task = new AsyncRequestImpl(operationCode, callback, callerData);
    task->parameters = std::move(parameters);
    return m_client.GetThreadManager().PushTask(task);
}

int UserProfile::RunTask(const AsyncRequestImpl& task) {
    const Json::Value& parameters = task.parameters;
    switch (task.operationCode) {
        case kInitialize:
            return Initialize(parameters.get("accountType", -1).asInt(), false, nullptr, nullptr);
        case kUpdateProfile:
            return UpdateProfile(parameters["newProfile"], false, nullptr, nullptr);
        case kMergeProfile:
            return MergeProfile(parameters["newProfile"], false, nullptr, nullptr);
        case kUpdateProfileField:
            return UpdateProfileField(parameters["newProfileField"], kNoVisibility, false, nullptr, nullptr);
        case kRecreateProfile:
            return RecreateProfile(false, nullptr, nullptr);
        case kResetProfile:
            return ResetProfile(false, nullptr, nullptr);
        default:
            return Zephra::kUnknownOperation;
    }
}

int UserProfile::Initialize(int credentialType, bool async, OperationCallback callback, void* callerData) {
    if (IsInitialized()) return 0;
    if (!m_client.IsInitialized()) return Zephra::kNotInitialized;
    if (async) return Queue(kInitialize, OneMember("accountType", credentialType), callback, callerData);
    return RunInitialize(credentialType);
}

int UserProfile::RunInitialize(int credentialType) {
    SetCachedProfileText(std::string());
    m_credentialType = credentialType;
    std::string defaults;
    const int encoded = EncodeProfile(MakeDefaultProfile(), defaults);
    SetDefaultProfileText(defaults);
    if (encoded != 0) return encoded;
    const int refreshed = RefreshProfile();
    if (refreshed == 0) m_initialized = true;
    return refreshed;
}

int UserProfile::UpdateProfile(const Json::Value& newProfile, bool async, OperationCallback callback,
                               void* callerData) {
    if (!IsInitialized()) return kNotInitialized;
    if (async) return Queue(kUpdateProfile, OneMember("newProfile", newProfile), callback, callerData);
    Json::Value merged = newProfile;
    const int result = MergeWithCachedProfile(merged);
    if (result != 0) return result;
    return StoreAndRefresh(merged, kNoVisibility, std::string(), std::string());
}

int UserProfile::MergeProfile(const Json::Value& newProfile, bool async, OperationCallback callback,
                              void* callerData) {
    if (!IsInitialized()) return kNotInitialized;
    if (async) return Queue(kMergeProfile, OneMember("newProfile", newProfile), callback, callerData);
    Json::Value filtered = newProfile;
    const int result = FilterProfileFields(filtered);
    if (result != 0) return result;
    return StoreAndRefresh(filtered, kNoVisibility, std::string(), "merge");
}

int UserProfile::UpdateProfileField(const Json::Value& field, int visibility, bool async,
                                    OperationCallback callback, void* callerData) {
    if (!IsInitialized()) return kNotInitialized;
    if (async) return Queue(kUpdateProfileField, OneMember("newProfileField", field), callback, callerData);
    if (!field.isObject() || field.empty()) return kNoMembers;
    const std::string name = field.getMemberNames().front();
    Json::Value filtered = OneMember(name.c_str(), field[name]);
    const int result = FilterProfileFields(filtered);
    if (result != 0) return result;
    if (!filtered.isMember(name) || filtered[name] != field[name]) return kFieldRefused;
    return StoreAndRefresh(field[name], visibility, name, std::string());
}

int UserProfile::RecreateProfile(bool async, OperationCallback callback, void* callerData) {
    if (!IsInitialized()) return kNotInitialized;
    if (async) return Queue(kRecreateProfile, Json::Value(Json::objectValue), callback, callerData);
    // Decoded first: a profile that cannot be stored again is not deleted.
    Json::Value cached;
    int result = DecodeProfile(GetCachedProfileText(), cached);
    if (result != 0) return result;
    result = m_client.GetZephraBramholt().DeleteProfile(GetCredentialType(), false, nullptr, nullptr);
    if (result != 0) return result;
    return StoreAndRefresh(WithoutUnderscoreMembers(cached), kNoVisibility, std::string(), std::string());
}

int UserProfile::ResetProfile(bool async, OperationCallback callback, void* callerData) {
    if (!IsInitialized()) return kNotInitialized;
    if (async) return Queue(kResetProfile, Json::Value(Json::objectValue), callback, callerData);
    const int result =
        m_client.GetZephraBramholt().DeleteProfile(GetCredentialType(), false, nullptr, nullptr);
    if (result != 0) return result;
    return RefreshProfile();
}

int UserProfile::GetProfile(Json::Value& profile) {
    m_instanceLock.Lock();
    const int result = IsInitialized() ? DecodeProfile(GetCachedProfileText(), profile) : kNotInitialized;
    m_instanceLock.Unlock();
    return result;
}

int UserProfile::StoreAndRefresh(const Json::Value& value, int visibility, const std::string& selector,
                                 const std::string& operation) {
    const int stored = m_client.GetZephraBramholt().SetProfile(GetCredentialType(), value, visibility, kMe,
                                                               selector, operation, false, nullptr, nullptr);
    return stored != 0 ? stored : RefreshProfile();
}

int UserProfile::RefreshProfile() {
    Zephra_Bramholt& storage = m_client.GetZephraBramholt();
    const int type = GetCredentialType();
    std::vector<BaseJSONServiceResponse> list;
    int result = storage.GetProfile(type, &list, kMe, std::string(), std::string(), false, nullptr, nullptr);
    if (result == 404) {
        result = storage.SetProfile(type, OneMember("total_playtime", 0), kNoVisibility, kMe, std::string(),
                                    std::string(), false, nullptr, nullptr);
        if (result != 0) return result;
        result = storage.GetProfile(type, &list, kMe, std::string(), std::string(), false, nullptr, nullptr);
    }
    if (result != 0) return result;
    if (list.empty()) {
        SetCachedProfileText(std::string());
        return kEmptyList;
    }
    const Json::Value profile = list.front().GetJSONMessage();
    std::string encoded;
    const int encodedResult = EncodeProfile(profile, encoded);
    SetCachedProfileText(encoded);
    Dispatch(kProfileRefreshed, true, profile);
    return encodedResult;
}

int UserProfile::EncodeProfile(const Json::Value& profile, std::string& text) const {
    return EncodeProfileText(profile, m_key, text);
}

int UserProfile::DecodeProfile(const std::string& text, Json::Value& profile) const {
    return DecodeProfileText(text, m_key, profile);
}

int UserProfile::FilterProfileFields(Json::Value& object) {
    Json::Value defaults;
    const int result = DecodeProfile(GetDefaultProfileText(), defaults);
    if (result != 0) return result;
    FilterProfileMembers(object, defaults);
    return 0;
}

int UserProfile::MergeWithCachedProfile(Json::Value& object) {
    Json::Value cached;
    int result = DecodeProfile(GetCachedProfileText(), cached);
    if (result != 0) return result;
    Json::Value defaults;
    result = DecodeProfile(GetDefaultProfileText(), defaults);
    if (result != 0) return result;
    if (!cached.isObject()) cached = Json::Value(Json::objectValue);
    if (object.isObject()) {
        for (const std::string& name : object.getMemberNames())
            if (PassesProfileFilter(name, object[name], defaults)) cached[name] = object[name];
    }
    object.swap(cached);
    return 0;
}

Json::Value UserProfile::GetProfileWithoutUnderscoreFields() {
    Json::Value cached;
    const int result = DecodeProfile(GetCachedProfileText(), cached);
    if (result != 0) return Json::Value(result);
    return WithoutUnderscoreMembers(cached);
}

std::string UserProfile::ReadText(const std::string& text) {
    m_textLock.Lock();
    std::string copy = text;
    m_textLock.Unlock();
    return copy;
}

void UserProfile::WriteText(std::string& text, const std::string& value) {
    m_textLock.Lock();
    text = value;
    m_textLock.Unlock();
}

}  // namespace zephra
