#include "lib/zephra/source/Quorrel.h"

#include <ctime>
#include <utility>

#include "lib/zephra/source/JsonAnswer.h"
#include "lib/zephra/source/Log.h"
#include "lib/zephra/source/ZephraRequest.h"
#include "webtools/Codecs.h"

namespace zephra {

namespace {

struct LocateCode {
    const char* key;
    int code;
};

constexpr LocateCode kLocateCodes[] = {
    {"auth", 3006},   {"storage", 3007}, {"message", 3008},    {"feeds", 3009},    {"leaderboard", 3010},
    {"social", 3011}, {"asset", 3012},   {"matchmaker", 3013}, {"lobby", 3013},    {"lottery", 3014},
    {"voice", 3015},  {"config", 3016},  {"alert", 3017},      {"schedule", 3018},
};

constexpr const char* kLocatorKey = "quorrel";

}  // namespace

Quorrel::Quorrel(const std::string& clientId, const std::string& serverAddress,
                 ServiceEnvironment environment, CredentialText credentialText)
    : BaseServiceManager(clientId, 1, std::move(environment), kLocatorAnswerLimit),
      m_serverAddress(serverAddress),
      m_credentialText(std::move(credentialText)) {}

void Quorrel::SetServerDate(const std::string& date) {
    m_dateLock.Lock();
    m_serverDate = date;
    m_dateLock.Unlock();
}

std::string Quorrel::GetServerDate() {
    m_dateLock.Lock();
    std::string date = m_serverDate;
    m_dateLock.Unlock();
    return date;
}

bool Quorrel::ReadBootstrapAnswer(const std::string& body, Json::Value& answer, std::string& locator) {
    locator.clear();
    if (!ReadJsonAnswer(body.data(), body.size(), JsonStrictness::kLenient, answer)) return false;
    if (answer.isObject() && answer["quorrel"].isString()) locator = answer["quorrel"].asString();
    return true;
}

void Quorrel::OnResponse(int status, const std::string& body, const ServiceRequest& request) {
    if (status != kStatusOk || request.operationCode != kBootstrapCode) return;
    Json::Value answer;
    std::string locator;
    if (!ReadBootstrapAnswer(body, answer, locator)) {
        Log(2, "the bootstrap answer is not JSON");
        return;
    }
    m_answerLock.Lock();
    m_locatorAddress = locator;
    m_bootstrapAnswer = std::move(answer);
    m_answerLock.Unlock();
}

std::string Quorrel::GetLocatorAddress() {
    m_answerLock.Lock();
    std::string address = m_locatorAddress;
    m_answerLock.Unlock();
    return address;
}

int Quorrel::GetLocateCode(const std::string& key) {
    for (const LocateCode& entry : kLocateCodes) {
        if (key == entry.key) return entry.code;
    }
    return 0;
}

int Quorrel::GetServiceUrl(const std::string& key, std::string& address, const ZephraRequest* bound) {
    return Locate(0, false, key, address, bound);
}

int Quorrel::GetServiceUrlForAccount(int credentialType, const std::string& key, std::string& address,
                                     const ZephraRequest* bound) {
    return Locate(credentialType, true, key, address, bound);
}

int Quorrel::Locate(int credentialType, bool forAccount, const std::string& key, std::string& address,
                    const ZephraRequest* bound) {
    if (key.empty()) return kNoServiceKey;
    m_answerLock.Lock();
    const bool answered = m_bootstrapAnswer.isObject() && m_bootstrapAnswer[key].isString();
    if (answered) address = m_bootstrapAnswer[key].asString();
    const std::string locator = m_locatorAddress;
    m_answerLock.Unlock();
    if (answered) return kStatusOk;

    auto* request = new ServiceRequest(bound);
    if (key == kLocatorKey) {
        request->url = m_serverAddress + "/config/";
        ovwebtools::UrlEncode(GetClientId(), request->url);
        request->operationCode = kBootstrapCode;
    } else {
        if (locator.empty()) {
            request->Release();
            return kStatusNoAddress;
        }
        request->url = locator + "/locate";
        AppendParam(request->parameters, "service=", key);
        if (forAccount) {
            std::string credential;
            if (!m_credentialText || m_credentialText(credentialType, credential) != 0) {
                request->Release();
                return kStatusNoAddress;
            }
            AppendParam(request->parameters, "&client_id=", GetClientId());
            AppendParam(request->parameters, "&credential=", credential);
        }
        request->operationCode = GetLocateCode(key);
    }
    std::string text;
    const int status = SendRequestText(request, text);
    if (status == kStatusOk) address = text;
    return status;
}

int Quorrel::GetServerTime(std::int64_t& time, const ZephraRequest* bound) {
    const std::string locator = GetLocatorAddress();
    if (locator.empty()) return kStatusNoAddress;
    auto* request = new ServiceRequest(bound);
    request->url = locator + "/locate";
    AppendParam(request->parameters, "service=", "auth");
    request->operationCode = kServerTimeCode;
    const int status = SendRequestNoBody(request);
    time = status == kStatusOk ? ParseHttpDate(GetServerDate()) : -1;
    return status;
}

std::int64_t Quorrel::ParseHttpDate(const std::string& date) {
    if (date.empty()) return -1;
    std::tm calendar{};
    if (strptime(date.c_str(), "%a, %d %b %Y %H:%M:%S %Z", &calendar) == nullptr) return -1;
    // The date is UTC: a local-time conversion would shift it by the zone.
    const std::time_t seconds = timegm(&calendar);
    return static_cast<std::int64_t>(seconds);
}

}  // namespace zephra
