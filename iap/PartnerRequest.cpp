#include "iap/PartnerRequest.h"

#include "iap/Logger.h"
#include "webtools/Codecs.h"
#include "webtools/JsonReader.h"
#include "webtools/Log.h"
#include "webtools/ServiceUrl.h"

namespace iap {

namespace {

constexpr int kHttpOk = 200;
constexpr const char* kBootstrapName = "Nimbrel";
constexpr const char* kLocateName = "Quorrel";

std::string CodeText(Code code) {
    return std::to_string(static_cast<int>(code));
}

constexpr BootstrapMember kQuorrel = {"quorrel", "Nimbrel request didn't return quorrel address",
                                      "Nimbrel request returned a quorrel address without https", kOk};

}  // namespace

std::string BodyLength(const std::string& body) {
    return std::to_string(body.size()) + " bytes";
}

Code ReadBootstrapAnswer(int status, const std::string& body, std::string& quorrel, std::string& message) {
    return ReadBootstrapMember(kQuorrel, status, body, quorrel, message);
}

Code ReadBootstrapMember(const BootstrapMember& member, int status, const std::string& body,
                         std::string& address, std::string& message) {
    if (status != kHttpOk) {
        message = "Nimbrel request failed";
        return kFailed;
    }
    if (body.empty()) {
        message = "Nimbrel request didn't returned any data";
        return kFailed;
    }
    ovwebtools::JsonReader reader;
    Code code = reader.parse(body);
    if (code != kOk) {
        message = "Nimbrel request failed to parse";
        return member.unparsable != kOk ? member.unparsable : code;
    }
    std::string found;
    code = reader.read(member.key, found);
    if (code != kOk || found.empty()) {
        message = member.missing;
        return code != kOk ? code : kPartnerFailure;
    }
    if (!ovwebtools::IsAllowedServiceUrl(found)) {
        message = member.inClear;
        return kPartnerFailure;
    }
    address = found;
    return kOk;
}

Code ReadLocateAnswer(int status, const std::string& body, std::string& address, std::string& message) {
    if (status != kHttpOk) {
        message = "Quorrel request failed";
        return kFailed;
    }
    if (body.empty()) {
        message = "Quorrel request didn't returned any data";
        return kFailed;
    }
    address = body;
    return kOk;
}

PartnerRequest::PartnerRequest(const Origin& origin)
    : Request(origin.id, origin.requesterId),
      m_chain(*origin.chain),
      m_serverUrl(origin.serverUrl),
      m_quorrel(origin.quorrel),
      m_settings(origin.settings),
      m_web(*origin.web) {
    if (origin.input != nullptr) m_inputData = origin.input;
}

PartnerRequest::~PartnerRequest() {
    ReleaseConnection();
}

std::string PartnerRequest::Tag() const {
    return std::string("[") + GetName() + "]";
}

void PartnerRequest::ReleaseConnection() {
    if (!m_connection.IsHandleValid()) return;
    m_connection.CancelRequest();
    m_connection.Release();
}

Code PartnerRequest::Cancel() {
    ReleaseConnection();
    m_state = kStateCancelled;
    return kOk;
}

Code PartnerRequest::End(Code code, const std::string& message, const std::string& log) {
    GetResult().m_errorString.Set(message);
    return Finish(code, log);
}

Code PartnerRequest::Finish(Code code, const std::string& log) {
    ReleaseConnection();
    GetResult().m_errorCode = static_cast<int>(code);
    if (code != kOk) {
        ovwebtools::Log(ovwebtools::kLogMajor, "%s", log.c_str());
        if (m_chain.traced)
            Logger::GetInstance().Log(Logger::kLevelError, Logger::kKindError, "[%s] %s", m_chain.serviceName,
                                      log.c_str());
    }
    return code;
}

void PartnerRequest::Update() {
    switch (m_state) {
        case kStateNew:
            if (CheckInput() != kOk) {
                m_state = kStateFailed;
            } else if (m_quorrel.empty()) {
                m_state = StartStep(Step::kBootstrap) == kOk ? kStateBootstrap : kStateFailed;
            } else {
                m_state = StartStep(Step::kLocate) == kOk ? kStateLocate : kStateFailed;
            }
            return;
        case kStateBootstrap:
            if (m_connection.IsRunning()) return;
            m_state =
                FinishStep(Step::kBootstrap) == kOk && !m_quorrel.empty() && StartStep(Step::kLocate) == kOk
                    ? kStateLocate
                    : kStateFailed;
            return;
        case kStateLocate:
            if (m_connection.IsRunning()) return;
            m_state =
                FinishStep(Step::kLocate) == kOk && !m_serviceAddress.empty() && StartTargetRequest() == kOk
                    ? kStateTarget
                    : kStateFailed;
            return;
        case kStateTarget:
            if (m_connection.IsRunning()) return;
            m_state = FinishTargetRequest() == kOk ? kStateDone : kStateFailed;
            return;
        default:
            return;
    }
}

ovwebtools::UrlConnection::CreationSettings ShortAnswerConnection() {
    ovwebtools::UrlConnection::CreationSettings settings;
    settings.bodyLimit = kShortAnswerLimit;
    return settings;
}

Code PartnerRequest::StartStep(Step step) {
    const std::string name = step == Step::kBootstrap ? kBootstrapName : kLocateName;
    ReleaseConnection();
    m_connection = m_web.CreateUrlConnection(ShortAnswerConnection());
    if (!m_connection.IsHandleValid()) return Fail(kNoMemory, "Could create " + name + " connection");
    ovwebtools::UrlRequest request = m_web.CreateUrlRequest();
    if (!request.IsHandleValid()) return Fail(kNoMemory, "Could create " + name + " request");
    std::string url;
    if (step == Step::kBootstrap) {
        url = m_serverUrl + "/config/";
        ovwebtools::UrlEncode(m_settings->m_clientId, url);
    } else {
        url = m_quorrel + m_chain.locatePath;
    }
    Code code = request.SetUrl(url.c_str(), 0);
    if (code == kOk) code = m_connection.StartRequest(request);
    if (code != kOk) return Fail(code, "Could not start " + name + " request");
    return kOk;
}

Code ReadFinishedReply(const ovwebtools::UrlConnection& connection, int& status, std::string& body,
                       bool& broken) {
    broken = connection.IsError();
    if (broken) return connection.GetLastError();
    const ovwebtools::UrlResponse response = connection.GetUrlResponse();
    if (!response.IsHandleValid()) return kFailed;
    status = response.GetResponseCode();
    response.GetDataAsString(body);  // no body: stays empty
    return kOk;
}

Code PartnerRequest::FinishStep(Step step) {
    const bool bootstrap = step == Step::kBootstrap;
    const std::string name = bootstrap ? kBootstrapName : kLocateName;
    int status = 0;
    std::string body;
    bool broken = false;
    Code code = ReadFinishedReply(m_connection, status, body, broken);
    if (broken)
        return End(code, name + " connection failed",
                   name + " connection failed with code : " + CodeText(code));
    if (code != kOk) return Fail(code, "Could not get " + name + " response");
    std::string message;
    code = bootstrap ? ReadBootstrapAnswer(status, body, m_quorrel, message)
                     : ReadLocateAnswer(status, body, m_serviceAddress, message);
    if (code == kOk) return Finish(kOk, {});
    if (status == kHttpOk) return Fail(code, message);
    std::string log = name + " request failed with code : " + std::to_string(status);
    if (!bootstrap) log += ", reason : " + BodyLength(body);
    return End(code, message, log);
}

Code PartnerRequest::StartTargetRequest() {
    const std::string tag = Tag();
    if (m_quorrel.empty())
        return End(kPartnerFailure, tag + "Could not start request without quorrel url",
                   "Could not start " + tag + " request without quorrel url");
    if (m_serviceAddress.empty())
        return End(kPartnerFailure, tag + "Could not start request without service url",
                   "Could not start " + tag + " request without service url");
    ReleaseConnection();
    m_connection = m_web.CreateUrlConnection();
    if (!m_connection.IsHandleValid())
        return End(kNoMemory, tag + " Could create connection", "Could create " + tag + " connection");
    ovwebtools::UrlRequest request = m_web.CreateUrlRequest();
    if (!request.IsHandleValid())
        return End(kNoMemory, tag + " Could create request", "Could create " + tag + " request");
    Code code = Prepare(request);
    // The subclass set the message.
    if (code != kOk) return Finish(code, "Could not prepare " + tag + " request");
    code = m_connection.StartRequest(request);
    if (code != kOk) return End(code, tag + "Could not start request", "Could not start " + tag + " request");
    return kOk;
}

Code PartnerRequest::FinishTargetRequest() {
    const std::string tag = Tag();
    int status = 0;
    std::string body;
    bool broken = false;
    Code code = ReadFinishedReply(m_connection, status, body, broken);
    if (broken)
        return End(code, tag + " Connection failed",
                   tag + " connection failed with code : " + CodeText(code));
    if (code != kOk) return End(code, tag + " Could not get response", tag + m_chain.noResponseLog);
    if (status == kHttpOk && !body.empty())
        return Finish(ProcessReply(body), "Could not process " + tag + " reply");
    if (status == kHttpOk)
        return End(kNoTransfer, tag + " Could not get request data", tag + " Could not get request data");
    return End(
        kNoTransfer, tag + " Http request failed",
        tag + " request failed with code : " + std::to_string(status) + ", reason: " + BodyLength(body));
}

}  // namespace iap
