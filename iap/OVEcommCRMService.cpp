/*
 * Runs the ecommerce partner's purchase calls for the service and answers reprocess_transaction
 * locally. RunRequest checks the name and the data, then either posts an answer at once or builds
 * a request object and hands it to Adopt. Repeated Update calls move a request from finding the
 * partner address, through the exchange, to done or failed; the request classes supply the fields
 * to send and turn replies into output through virtual hooks. Requests point at the service's
 * settings instead of copying them, so a token set later reaches a request that is not yet built.
 * The first address found is kept by the service and lets later requests skip the search. Failures
 * still tend to yield a transaction record as output, whose transaction_state steers what a later
 * call does with it.
 */
#include "iap/OVEcommCRMService.h"

#include <sys/random.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "iap/Logger.h"
#include "iap/PartnerRequest.h"
#include "iap/RecordLog.h"
#include "iap/Redact.h"
#include "iap/TransactionInfo.h"
#include "webtools/Codecs.h"
#include "webtools/JsonReader.h"
#include "webtools/JsonWriter.h"
#include "webtools/Log.h"
#include "webtools/ServiceUrl.h"

namespace iap {

namespace {

using ovwebtools::JsonReader;
using ovwebtools::JsonWriter;

constexpr const char* kServiceName = "OVEcommCRMService";
// The names RunRequest accepts. The first three each have a request class that talks to the
// partner; reprocess_transaction is answered from its input alone.
constexpr const char* kPreBuy = "pre_buy_registration";
constexpr const char* kEndTransaction = "end_transaction";
constexpr const char* kCheckLimitations = "check_limitations";
constexpr const char* kReprocess = "reprocess_transaction";
constexpr int kHttpOk = 200;
constexpr int kHttpServerError = 500;

// What FinishDiscovery looks for in the configuration reply: the member holding the partner
// address, and the texts reported when the address is absent or lacks https.
constexpr BootstrapMember kCrmIap = {"crm_iap", "Nimbrel request didn't return ecommerce address",
                                     "Nimbrel request returned an ecommerce address without https",
                                     kPartnerUnread};

// The text travels as an argument, not as the format, so a percent sign in a partner's message or
// an encoded value is not expanded. The expanded line holds at most 255 characters and the
// bracketed service name with its blank takes 20, which leaves 235 for the text.
void Trace(int level, int kind, const std::string& text) {
    Logger::GetInstance().Log(level, kind, "[%s] %s", kServiceName, text.c_str());
}

// A failure's log line (level 2) and its trace.
void Report(const std::string& text) {
    ovwebtools::Log(ovwebtools::kLogMajor, "%s", text.c_str());
    Trace(Logger::kLevelError, Logger::kKindError, text);
}

std::string CodeText(Code code) {
    return std::to_string(static_cast<int>(code));
}

// Reads one member and returns the code, so callers chain the steps and stop at the first failure.
// `member` serves only the log: a failed "client_id" is logged as reader >>
// ovwebtools::JsonReader::ByName("client_id", m_clientId) even though the value was being read
// into a local.
template <class Field>
Code ReadStep(const JsonReader& reader, const char* record, const char* key, const char* member,
              Field& field) {
    const Code code = reader >> JsonReader::ByName(key, field);
    if (code != kOk) {
        const std::string step =
            std::string("reader >> ovwebtools::JsonReader::ByName(\"") + key + "\", " + member + ")";
        LogParseFailure(record, code, step.c_str());
    }
    return code;
}

// The writing twin of ReadStep. The record name is fixed, so a second record type that used this
// would be logged under ResultEcomm.
template <class Field>
Code WriteStep(JsonWriter& writer, const char* key, const char* member, const Field& field) {
    const Code code = writer << JsonWriter::ByName(key, field);
    if (code != kOk) {
        const std::string step =
            std::string("writer << ovwebtools::JsonWriter::ByName(\"") + key + "\", " + member + ")";
        LogParseFailure("OVEcommCRMService::ResultEcomm", code, step.c_str());
    }
    return code;
}

std::string Encoded(const std::string& text) {
    std::string out;
    ovwebtools::UrlEncode(text, out);
    return out;
}

// The record's JSON text; `input`, when it is JSON, read into it first.
TransactionInfoExtended RecordOf(const std::string& input, bool* parsed = nullptr) {
    // Text that does not parse leaves the record as constructed. Callers that must tell this from
    // a real record pass `parsed`; Reprocessed does not and works on the defaults.
    TransactionInfoExtended record;
    JsonReader reader;
    const bool json = reader.parse(input) == kOk;
    if (json) record.read(reader);
    if (parsed != nullptr) *parsed = json;
    return record;
}

std::string TextOf(const TransactionInfoExtended& record) {
    std::string text;
    record.ToString(text);
    return text;
}

}  // namespace

// Draws 64 of the 66 unreserved characters without replacement, so no character occurs twice in a
// nonce and kLength can never exceed kCount. The result is empty when the system's random source
// does not deliver a byte.
std::string MakeNonce() {
    static constexpr char kUnreserved[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    constexpr unsigned kCount = sizeof kUnreserved - 1;
    constexpr unsigned kLength = 64;
    char pool[kCount];
    // The terminating zero is left out of the pool, which is why the string at the end is built
    // with an explicit length.
    std::memcpy(pool, kUnreserved, kCount);
    // A partial shuffle: each place takes one of the characters still left,
    // chosen without bias by rejecting the bytes past the last whole round.
    for (unsigned i = 0; i < kLength; ++i) {
        const unsigned left = kCount - i;
        // On the first pass left is 66 and 256 % 66 is 58, so limit is 198: bytes 0 to 197 give
        // each of the 66 places exactly three chances, and 198 to 255 are drawn again. On the last
        // pass left is 3 and limit is 255.
        const unsigned limit = 256 - 256 % left;
        unsigned char byte = 0;
        do {
            if (getrandom(&byte, 1, 0) != 1) return {};
        } while (byte >= limit);
        // The pick lies between i and the end of the pool, so the places already filled are not
        // touched again. Swapping keeps the displaced character available for later passes.
        const unsigned pick = i + byte % left;
        const char chosen = pool[pick];
        pool[pick] = pool[i];
        pool[i] = chosen;
    }
    return std::string(pool, kLength);
}

// Prepares a record for another try by setting transaction_state back from payment_state. With
// payment_state 1, a record left at transaction_state -1 returns to 1 with its error cleared, and
// RunRequest will then send its end_transaction to the partner again instead of echoing it.
std::string Reprocessed(const std::string& transaction) {
    TransactionInfoExtended record = RecordOf(transaction);
    ++record.process_count;
    // A negative payment_state means there is no payment state to return to: the record is closed
    // with -3 and keeps the error it came with.
    if (record.payment_state < 0) {
        record.transaction_state = -3;
    } else {
        record.transaction_state = record.payment_state;
        record.error = 0;
        record.error_string.clear();
    }
    return TextOf(record);
}

// ---------------------------------------------------------------- settings

Code ecomm::CreationSettings::read(const JsonReader& reader) {
    constexpr const char* kRecord = "OVEcommCRMService::CreationSettings";
    // These go through locals because RequiredArgument belongs to the reading only; the plain
    // string members are filled once all steps have passed. The other fields are read straight
    // into their members, which is why a failure has to clear the object.
    ovwebtools::RequiredArgument<std::string> shortCode, clientId, appVersion;
    Code code = ReadStep(reader, kRecord, "IGP_shortcode", "m_IGPShortCode", shortCode);
    if (code == kOk) code = ReadStep(reader, kRecord, "client_id", "m_clientId", clientId);
    if (code == kOk) code = ReadStep(reader, kRecord, "access_token", "m_access_token", m_access_token);
    if (code == kOk) code = ReadStep(reader, kRecord, "app_version", "m_app_version", appVersion);
    if (code == kOk)
        code = ReadStep(reader, kRecord, "syndra_credential", "m_syndraCredential", m_syndraCredential);
    if (code == kOk) code = ReadStep(reader, kRecord, "device_uuid", "m_deviceUDID", m_deviceUDID);
    if (code == kOk) code = ReadStep(reader, kRecord, "orvelle_id", "m_compositeKey", m_compositeKey);
    // All or nothing: a failure also wipes values held from before this call, so the settings are
    // never a mix of two readings.
    if (code != kOk) {
        clear();
        return code;
    }
    m_IGPShortCode = shortCode.Get();
    m_clientId = clientId.Get();
    m_app_version = appVersion.Get();
    // Set even when an access_token was just read. Only a later set() with "access_token" or
    // "no_syn" changes it, and until then DeviceFields sends the device id and credential.
    m_noSyn = "1";
    return kOk;
}

void ecomm::CreationSettings::clear() {
    m_IGPShortCode.clear();
    m_clientId.clear();
    m_noSyn.clear();
    m_app_version.clear();
    // Emptying the text is not enough: DeviceFields asks IsSet, so a field left set would still be
    // sent, with an empty value.
    for (auto* field : {&m_syndraCredential, &m_deviceUDID, &m_compositeKey, &m_access_token}) {
        field->Get().clear();
        field->Unset();
    }
}

// Changes one setting after creation. Non-text values and unknown keys give kBadArgument and
// change nothing; device_uuid and orvelle_id are among the keys not taken here, so they come from
// read() alone.
Code ecomm::CreationSettings::set(const ovwebtools::CustomAttribute& attribute) {
    if (!attribute.value().IsText()) return kBadArgument;
    const std::string& key = attribute.key();
    const std::string& value = attribute.value().GetText();
    if (key == "IGP_shortcode") {
        m_IGPShortCode = value;
    } else if (key == "client_id") {
        m_clientId = value;
    } else if (key == "access_token") {
        // A token set this way turns the "1" of read() into "0", which makes DeviceFields leave
        // out device_id and syndra_credentials. A "no_syn" attribute applied afterwards overrides
        // it, so the order of the two matters.
        m_noSyn = "0";
        m_access_token.Set(value);
    } else if (key == "app_version") {
        m_app_version = value;
    } else if (key == "no_syn") {
        m_noSyn = value;
    } else if (key == "syndra_credential") {
        m_syndraCredential.Set(value);
    } else {
        return kBadArgument;
    }
    return kOk;
}

// ---------------------------------------------------------------- result

Code ecomm::ResultEcomm::read(const JsonReader& reader) {
    // The base result is read first, then the partner's members. A failure stops the chain and
    // leaves the members read so far in place, unlike CreationSettings::read, which clears.
    constexpr const char* kRecord = "OVEcommCRMService::ResultEcomm";
    Code code = Result::read(reader);
    if (code != kOk) {
        LogParseFailure(kRecord, code, "Result::read(reader)");
        return code;
    }
    code = ReadStep(reader, kRecord, "ecomm_error", "m_ecommError", m_ecommError);
    if (code == kOk)
        code = ReadStep(reader, kRecord, "ecomm_error_string", "m_ecommErrorString", m_ecommErrorString);
    if (code == kOk)
        code = ReadStep(reader, kRecord, "ecomm_error_message", "m_ecommErrorMessage", m_ecommErrorMessage);
    if (code == kOk)
        code = ReadStep(reader, kRecord, "ecomm_transaction_time", "m_ecommTransactionTime",
                        m_ecommTransactionTime);
    if (code == kOk)
        code = ReadStep(reader, kRecord, "ecomm_transaction_seconds", "m_ecommTransactionSeconds",
                        m_ecommTransactionSeconds);
    return code;
}

Code ecomm::ResultEcomm::write(JsonWriter& writer) const {
    // Uses the same keys in the same order as read(); a key changed in one must change in the
    // other, or a written result no longer reads back.
    Code code = Result::write(writer);
    if (code != kOk) {
        LogParseFailure("OVEcommCRMService::ResultEcomm", code, "Result::write(writer)");
        return code;
    }
    code = WriteStep(writer, "ecomm_error", "m_ecommError", m_ecommError);
    if (code == kOk) code = WriteStep(writer, "ecomm_error_string", "m_ecommErrorString", m_ecommErrorString);
    if (code == kOk)
        code = WriteStep(writer, "ecomm_error_message", "m_ecommErrorMessage", m_ecommErrorMessage);
    if (code == kOk)
        code = WriteStep(writer, "ecomm_transaction_time", "m_ecommTransactionTime", m_ecommTransactionTime);
    if (code == kOk)
        code = WriteStep(writer, "ecomm_transaction_seconds", "m_ecommTransactionSeconds",
                         m_ecommTransactionSeconds);
    return code;
}

// ---------------------------------------------------------------- the frame

ecomm::EcommRequest::EcommRequest(const Origin& origin)
    : Request(origin.id, origin.requesterId),
      m_serverUrl(origin.serverUrl),
      m_address(origin.address),
      m_settings(origin.settings),
      m_web(*origin.web) {
    // A null input leaves m_inputData as it is. That can happen for check_limitations, the one
    // request RunRequest lets through without data.
    if (origin.input != nullptr) m_inputData = origin.input;
}

ecomm::EcommRequest::~EcommRequest() {
    ReleaseConnection();
}

std::string ecomm::EcommRequest::Prefix() const {
    return std::string("[") + GetName() + "]";
}

// Cancels before letting go of the handle, so a running exchange is stopped first. Without a valid
// handle it does nothing, which lets Start, Fail, Cancel and the destructor call it without
// checking.
void ecomm::EcommRequest::ReleaseConnection() {
    if (!m_connection.IsHandleValid()) return;
    m_connection.CancelRequest();
    m_connection.Release();
}

// Ends the request quietly: neither OnError nor a reply hook runs, so no record is produced, and
// Update ignores the cancelled state from then on.
Code ecomm::EcommRequest::Cancel() {
    ReleaseConnection();
    m_state = kStateCancelled;
    return kOk;
}

// Used where a hook rejects its input. It records the message but not the code; the code reaches
// m_errorCode through the caller, by Fail in Start or by HandleReply after an error reply.
Code ecomm::EcommRequest::Refuse(Code code, const std::string& message) {
    m_result.m_errorString.Set(message);
    Report(message);
    return code;
}

// Ends a failed step: `message` goes to the result, `log` to the log and trace. An empty `message`
// keeps the one already there, which is how a text from Refuse survives. Update reads the stored
// code and message back to call OnError, so both must be in place before this returns.
Code ecomm::EcommRequest::Fail(Code code, const std::string& message, const std::string& log) {
    ReleaseConnection();
    if (!message.empty()) m_result.m_errorString.Set(message);
    m_result.m_errorCode = static_cast<int>(code);
    Report(log);
    return code;
}

// One step of the state machine, called repeatedly and never waiting: a running connection just
// makes it return. A request goes from new to discovery only without an address, then to exchange,
// then to done or failed. Finished, failed and cancelled requests fall to the default case and
// stay as they are.
void ecomm::EcommRequest::Update() {
    // Shared by both ways into the exchange. Start has already stored its failure through Fail, so
    // OnError gets the same code and message and can build the output record.
    const auto start = [this] {
        if (Start() == kOk) return kStateExchange;
        OnError(static_cast<Code>(m_result.m_errorCode), m_result.m_errorString.Get());
        return kStateFailed;
    };
    switch (m_state) {
        case kStateNew:
            if (!m_address.empty()) {
                m_state = start();
            } else if (StartDiscovery() == kOk) {
                m_state = kStateDiscovery;
            } else {
                OnError(static_cast<Code>(m_result.m_errorCode), m_result.m_errorString.Get());
                m_state = kStateFailed;
            }
            return;
        case kStateDiscovery:
            if (m_connection.IsRunning()) return;
            // The address is tested as well as the code, because Start would otherwise build a
            // request with an empty URL. On success the exchange starts within this same call.
            if (FinishDiscovery() != kOk || m_address.empty()) {
                OnError(static_cast<Code>(m_result.m_errorCode), m_result.m_errorString.Get());
                m_state = kStateFailed;
            } else {
                m_state = start();
            }
            return;
        case kStateExchange:
            if (m_connection.IsRunning()) return;
            // A failed state does not mean there is no output: the hooks may have left a settled
            // record in m_outputData.
            m_state = ProcessResponse() == kOk ? kStateDone : kStateFailed;
            return;
        default:
            return;
    }
}

// Asks the configuration server for the partner address, with the client id encoded as the last
// part of the path. Fail releases the connection on each error, so nothing stays open after a
// failed start.
Code ecomm::EcommRequest::StartDiscovery() {
    ReleaseConnection();
    m_connection = m_web.CreateUrlConnection(ShortAnswerConnection());
    if (!m_connection.IsHandleValid())
        return Fail(kNoMemory, "Could not create Nimbrel connection", "Could not create Nimbrel connection");
    ovwebtools::UrlRequest request = m_web.CreateUrlRequest();
    if (!request.IsHandleValid())
        return Fail(kNoMemory, "Could not create Nimbrel request", "Could not create Nimbrel request");
    const std::string url = m_serverUrl + "/config/" + Encoded(m_settings->m_clientId);
    Code code = request.SetUrl(url.c_str(), 0);
    if (code == kOk) code = m_connection.StartRequest(request);
    if (code != kOk) return Fail(code, "Could not start Nimbrel request", "Could not start Nimbrel request");
    return kOk;
}

// Tells three failures apart: a broken connection, a reply that could not be fetched, and a reply
// without a usable address. In the last case the result keeps ReadBootstrapMember's message, while
// the log names the HTTP status if it was not 200.
Code ecomm::EcommRequest::FinishDiscovery() {
    int status = 0;
    std::string body;
    bool broken = false;
    Code code = ReadFinishedReply(m_connection, status, body, broken);
    if (broken)
        return Fail(code, "Nimbrel connection failed",
                    "Nimbrel connection failed with code : " + CodeText(code));
    if (code != kOk)
        return Fail(code, "Could not get content list response", "Could not get content list response");
    std::string message;
    code = ReadBootstrapMember(kCrmIap, status, body, m_address, message);
    if (code == kOk) {
        ReleaseConnection();
        m_result.m_errorCode = static_cast<int>(kOk);
        return kOk;
    }
    if (status != kHttpOk)
        return Fail(code, message, "Nimbrel request failed with code : " + std::to_string(status));
    return Fail(code, message, message);
}

Code ecomm::EcommRequest::SetHeaders(ovwebtools::UrlRequest& request) {
    // A new nonce for each start; the member keeps the value that was sent.
    m_nonce = MakeNonce();
    request.AddHeader("X-App", m_settings->m_IGPShortCode.c_str());
    request.AddHeader("X-App-Version", m_settings->m_app_version.c_str());
    request.AddHeader("X-App-Nounce", m_nonce.c_str());
    return kOk;
}

// Opens the connection, sets the common headers, lets the subclass add URL, method and fields, and
// only then sends. BuildRequest may therefore still stop the request, as for unreadable input,
// before anything has left the device.
Code ecomm::EcommRequest::Start() {
    const std::string name = GetName();
    ReleaseConnection();
    m_connection = m_web.CreateUrlConnection(ShortAnswerConnection());
    if (!m_connection.IsHandleValid())
        return Fail(kNoMemory, Prefix() + " Could not create connection",
                    "Could not create " + name + " connection");
    ovwebtools::UrlRequest request = m_web.CreateUrlRequest();
    if (!request.IsHandleValid())
        return Fail(kNoMemory, Prefix() + " Could not create request",
                    "Could not create " + name + " request");
    Code code = SetHeaders(request);
    if (code == kOk) code = BuildRequest(request);
    // BuildRequest set the message.
    if (code != kOk) return Fail(code, {}, "Could not prepare " + name + " request");
    code = m_connection.StartRequest(request);
    if (code != kOk)
        return Fail(code, Prefix() + "Could not start request", "Could not start " + name + " request");
    return kOk;
}

// Sorts the finished exchange into no reply, which goes to OnError, and a reply with a status,
// which goes to HandleReply. The connection is released as soon as status and body are copied out,
// before any hook runs.
Code ecomm::EcommRequest::ProcessResponse() {
    int status = 0;
    std::string body;
    bool broken = false;
    Code code = ReadFinishedReply(m_connection, status, body, broken);
    ReleaseConnection();
    if (broken) {
        const std::string message = Prefix() + " Connection failed";
        Report(Prefix() + " connection failed with code : " + CodeText(code));
        m_result.m_errorString.Set(message);
        // Here OnError runs before m_errorCode is stored, whereas Update calls it afterwards.
        // Overrides must therefore use the code they are passed, and what they return becomes the
        // result's code.
        code = OnError(code, message);
    } else if (code != kOk) {
        const std::string message = Prefix() + " Could not get response";
        Report(Prefix() + " Could not get response");
        m_result.m_errorString.Set(message);
        code = OnError(kFailed, message);
    } else {
        return HandleReply(status, body);
    }
    m_result.m_errorCode = static_cast<int>(code);
    return code;
}

Code ecomm::EcommRequest::HandleReply(int status, std::string& body) {
    Code code;
    if (status == kHttpOk) {
        code = ParseReply(body);
    } else {
        // The input is the default output of an error reply. It has to be set before the hook,
        // which may replace it with a settled record; when the hook returns early, the caller gets
        // its own input back.
        m_outputData = m_inputData;
        code = OnErrorReply(status, body);
    }
    // Overwrites the partner's code that OnErrorReply put into m_errorCode. If the partner answers
    // code 1005, the hooks see 1005 and can copy it into the record, but the finished result
    // carries the hook's return value, such as kPartnerDetails.
    m_result.m_errorCode = static_cast<int>(code);
    return code;
}

// Reads a non-200 reply. Exactly 500 gives kPartnerError without a look at the body; other
// statuses, 503 included, are parsed for the partner's details. Returns kPartnerDetails when these
// were read and kPartnerUnread when not, and the overrides choose the record's state by that
// difference.
Code ecomm::EcommRequest::OnErrorReply(int status, const std::string& body) {
    if (status == kHttpServerError) {
        const std::string message = Prefix() + " Internal Server Error";
        m_result.m_errorString.Set(message);
        Trace(Logger::kLevelError, Logger::kKindError, message + " with code: " + CodeText(kPartnerError));
        return kPartnerError;
    }
    JsonReader reader;
    ResultEcomm& r = m_result;
    Code code = reader.parse(body);
    if (code == kOk) code = reader >> JsonReader::ByName("code", r.m_ecommError);
    if (code == kOk) code = reader >> JsonReader::ByName("code_str", r.m_ecommErrorString);
    if (code == kOk) code = reader >> JsonReader::ByName("message", r.m_ecommErrorMessage);
    if (code == kOk) code = reader >> JsonReader::ByName("next_transaction_time", r.m_ecommTransactionTime);
    if (code == kOk)
        code = reader >> JsonReader::ByName("seconds_before_next_transaction", r.m_ecommTransactionSeconds);
    if (code != kOk) {
        r.m_errorString.Set(Prefix() + " Failed to parse ecomm response");
        return kPartnerUnread;
    }
    // The partner's values are copied into the general result fields, which the overrides read.
    // Without a "code" in the reply m_errorCode keeps its former value.
    if (r.m_ecommError.IsSet()) r.m_errorCode = r.m_ecommError.Get();
    r.m_errorString = r.m_ecommErrorString;
    r.m_errorMessage = r.m_ecommErrorMessage;
    r.m_transactionTime = r.m_ecommTransactionTime;
    r.m_secondsBeforeTransaction = r.m_ecommTransactionSeconds;
    char line[64];
    std::snprintf(line, sizeof line, " Error while getting : %d ", r.m_errorCode);
    ovwebtools::Log(ovwebtools::kLogMajor, "%s%s[%s] [%s]", Prefix().c_str(), line,
                    r.m_errorString.Get().c_str(), r.m_errorMessage.Get().c_str());
    return kPartnerDetails;
}

// The hook for failures without a usable reply. The base only passes the code through; the request
// classes override it to leave a record in m_outputData.
Code ecomm::EcommRequest::OnError(Code code, const std::string&) {
    return code;
}

// Adds a field to the request and to the payload text kept for the trace. AppendParameter skips
// empty values, so an empty field is sent but does not show in the trace. While the payload is
// empty no "&" is put in front, giving for example action=check_limit&shop=ios. Callers encode
// values themselves.
void ecomm::EcommRequest::Field(ovwebtools::UrlRequest& request, std::string& payload, const char* name,
                                const std::string& value) {
    request.AddData(name, value.c_str());
    Logger::AppendParameter(payload, std::string(payload.empty() ? "" : "&") + name + "=", value);
}

// The composite key goes out whenever it is set. The device id and the credential need m_noSyn to
// be "1" as well, so they stop once a token set through set() has turned it to "0".
void ecomm::EcommRequest::DeviceFields(ovwebtools::UrlRequest& request, std::string& payload) {
    const CreationSettings& s = *m_settings;
    if (s.m_compositeKey.IsSet()) Field(request, payload, "cdid", Encoded(s.m_compositeKey.Get()));
    if (!s.m_noSyn.empty()) Field(request, payload, "syndra_offline", Encoded(s.m_noSyn));
    if (s.m_noSyn == "1" && s.m_deviceUDID.IsSet())
        Field(request, payload, "device_id", Encoded(s.m_deviceUDID.Get()));
    if (s.m_noSyn == "1" && s.m_syndraCredential.IsSet())
        Field(request, payload, "syndra_credentials", Encoded(s.m_syndraCredential.Get()));
}

// Called last in each BuildRequest, since it stamps the start time Waited measures from and traces
// the complete payload. Secrets are masked in the traced copy only; the request already holds its
// real fields.
void ecomm::EcommRequest::Started(const char* method, const std::string& payload) {
    Logger& logger = Logger::GetInstance();
    m_startMs = logger.GetTimeMs();
    std::string record;
    logger.FormatRequest(record, m_address, RedactSecrets(payload), method, "", GetName());
    logger.Log(Logger::kLevelRecord, Logger::kKindRequest, "%s", record.c_str());
}

// Needs Started to have run. The reply time is taken when Update gets to the finished reply, so
// the wait includes the delay between two Update calls; 1250 ms is logged as 1.250 seconds.
// Requests that end in OnError never come here.
void ecomm::EcommRequest::Waited(const char* text) {
    Logger& logger = Logger::GetInstance();
    m_replyMs = logger.GetTimeMs();
    m_waitedSeconds = static_cast<double>(m_replyMs - m_startMs) / 1000.0;
    logger.Log(Logger::kLevelNotice, Logger::kKindInfo, "%s : %.3lf seconds", text, m_waitedSeconds);
}

// ---------------------------------------------------------------- the three kinds

namespace {

// A reply record with the body's length (bodies are never logged).
void TraceReply(const ecomm::EcommRequest& request, int level, int kind, const std::string& body) {
    Logger& logger = Logger::GetInstance();
    std::string record;
    logger.FormatResponse(record, BodyLength(body), request.GetName());
    logger.Log(level, kind, "%s", record.c_str());
}

// A 200 reply of the registration or the report: {"status": "1"} passes the
// input on.
Code ReadStatus(ecomm::EcommRequest& request, const std::string& body) {
    JsonReader reader;
    std::string status;
    // Unreadable and refused get nearly the same text, so the code is what separates them:
    // EndTransactionRequest::ParseReply settles kPartnerRefused with -3 and the other with -1.
    if (reader.parse(body) != kOk || reader.read("status", status) != kOk) {
        request.m_result.m_errorString.Set(request.Prefix() + " Ecomm response failed to parse");
        Report(request.m_result.m_errorString.Get());
        return kPartnerUnread;
    }
    if (status != "1") {
        request.m_result.m_errorString.Set(request.Prefix() + " Ecomm response failed to parse.");
        Report(request.m_result.m_errorString.Get());
        return kPartnerRefused;
    }
    request.m_outputData = request.m_inputData;
    return kOk;
}

// The report and the limits check after an error reply with details or a
// failure: the input's record, processed once more.
Code SettleRecord(ecomm::EcommRequest& request, Code code, const std::string& message, int state,
                  const char* unparsed) {
    bool parsed = false;
    TransactionInfoExtended record = RecordOf(request.m_inputData, &parsed);
    // With `unparsed` given, unreadable input ends here and m_outputData stays as it was. With
    // null the record is built from defaults instead, and the function then always returns kOk,
    // which is why those callers ignore its result.
    if (!parsed && unparsed != nullptr) {
        request.m_result.m_errorString.Set(unparsed);
        Report(unparsed);
        return kBadArgument;
    }
    ++record.process_count;
    record.error = static_cast<int>(code);
    record.error_string = message;
    // The partner's own words for the player (empty unless it answered with
    // details), over any kept as read.
    record.error_message = request.m_result.m_errorMessage.Get();
    auto& kept = record.m_extendedFields;
    // All kept fields of that name are dropped, so the record's own error_message is the only one
    // left to be written.
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [](const auto& field) { return field.first == "error_message"; }),
               kept.end());
    record.transaction_state = state;
    request.m_outputData = TextOf(record);
    return kOk;
}

// Gives a failure without a partner reply the shape of one, so it is traced on the same path as
// real replies.
void TraceFailure(const ecomm::EcommRequest& request, Code code, const std::string& message) {
    JsonWriter writer;
    writer.insert("error", static_cast<int>(code));
    writer.insert("error_string", message);
    TraceReply(request, Logger::kLevelError, Logger::kKindReply, writer.ToString());
}

}  // namespace

Code ecomm::PreBuyRegistrationRequest::BuildRequest(ovwebtools::UrlRequest& request) {
    JsonReader input;
    if (input.parse(m_inputData) != kOk)
        return Refuse(kBadArgument, "[pre_buy_registration] Could not parse request input data");
    const CreationSettings& s = Settings();
    std::string shop, payload;
    // A missing billing name is no error: the read's result is not checked and the shop field is
    // added in either case.
    input["billing"].read("name", shop);
    // The newline is part of what gets Base64-encoded, so dropping it would change the cinfo value
    // the partner receives.
    std::string item = input["item"].ToString() + "\n";
    Field(request, payload, "action", "pre_transaction");
    Field(request, payload, "shop", Encoded(shop));
    Field(request, payload, "token", Encoded(s.m_access_token.Get()));
    Field(request, payload, "cinfo", Encoded(ovwebtools::Base64EncodeText(item)));
    DeviceFields(request, payload);
    Field(request, payload, "fcid", Encoded(s.m_clientId));
    request.SetUrl(GetAddress().c_str(), 0);
    request.SetMethod(ovwebtools::UrlRequest::kPost);
    Started("POST", payload);
    return kOk;
}

Code ecomm::PreBuyRegistrationRequest::ParseReply(std::string& body) {
    TraceReply(*this, Logger::kLevelRecord, Logger::kKindReply, body);
    Waited("[CRM] Waiting time for pre tansaction check");
    ovwebtools::Log(ovwebtools::kLogVerbose, "[pre_buy_registration] Got data from ecomm : %s",
                    BodyLength(body).c_str());
    return ReadStatus(*this, body);
}

// The base reads the reply first, as everything after depends on its code. Only kPartnerDetails
// yields a record, marked -1 and processed once; for other codes the output remains the input that
// HandleReply put there.
Code ecomm::PreBuyRegistrationRequest::OnErrorReply(int status, const std::string& body) {
    const Code code = EcommRequest::OnErrorReply(status, body);
    TraceReply(*this, Logger::kLevelError, Logger::kKindReply, body);
    Waited("[CRM] Waiting time for pre tansaction check");
    if (code != kPartnerDetails) return code;
    TransactionInfoExtended record;
    record.process_count = 1;
    record.payment_state = -1;
    record.transaction_state = -1;
    record.error = m_result.m_errorCode;
    record.error_string = m_result.m_errorString.Get();
    record.error_message = m_result.m_errorMessage.Get();
    record.transaction_time = m_result.m_transactionTime.Get();
    record.seconds_before_transaction = m_result.m_secondsBeforeTransaction.Get();
    JsonReader input;
    if (input.parse(m_inputData) != kOk)
        return Refuse(kBadArgument, "[pre_transaction] Ecomm request data failed to parse");
    // Here the partner's values are in the record before the input is read into it; SettleRecord
    // works the other way round, input first and partner's values over it.
    record.read(input);
    m_outputData = TextOf(record);
    return code;
}

// Builds a small record from the failure and the input's "item" alone. The item is always present,
// as "{}" when the input does not parse or holds no such object.
Code ecomm::PreBuyRegistrationRequest::OnError(Code code, const std::string& message) {
    TraceFailure(*this, code, message);
    TransactionInfoExtended record;
    record.error = static_cast<int>(code);
    record.error_string = message;
    record.transaction_state = -1;
    JsonReader input;
    const JsonReader item = input.parse(m_inputData) == kOk ? input["item"] : JsonReader();
    record.m_extendedFields.emplace_back("item", item.IsObject() ? item.ToString() : "{}");
    m_outputData = TextOf(record);
    return code;
}

// Both item_id and transaction_receipt must be readable, otherwise the request is refused before
// it is sent and OnError settles the record with -1. The shop is a constant here, not taken from
// the input as in the other requests.
Code ecomm::EndTransactionRequest::BuildRequest(ovwebtools::UrlRequest& request) {
    JsonReader input;
    if (input.parse(m_inputData) != kOk)
        return Refuse(kBadArgument, "[end_transaction] Could not parse request input data");
    std::string item, receipt, payload;
    if (input.read("item_id", item) != kOk)
        return Refuse(kBadArgument, "[end_transaction] Could not get item id from input data");
    if (input.read("transaction_receipt", receipt) != kOk)
        return Refuse(kBadArgument, "[end_transaction] Could not get receipt data from input data");
    const CreationSettings& s = Settings();
    Field(request, payload, "action", "end_transaction");
    Field(request, payload, "shop", "ios");
    Field(request, payload, "token", Encoded(s.m_access_token.Get()));
    Field(request, payload, "content_id", Encoded(item));
    Field(request, payload, "rdata", Encoded(receipt));
    Field(request, payload, "fcid", Encoded(s.m_clientId));
    DeviceFields(request, payload);
    request.SetUrl(GetAddress().c_str(), 0);
    request.SetMethod(ovwebtools::UrlRequest::kPost);
    Started("POST", payload);
    return kOk;
}

Code ecomm::EndTransactionRequest::ParseReply(std::string& body) {
    TraceReply(*this, Logger::kLevelRecord, Logger::kKindReply, body);
    Waited("[CRM] Waiting time for ending the transaction");
    ovwebtools::Log(ovwebtools::kLogVerbose, "Got data from ecomm : %s", BodyLength(body).c_str());
    const Code code = ReadStatus(*this, body);
    if (code == kOk) return code;
    // Not accepted: a "status" other than "1" refuses the purchase; an
    // answer that does not read is no verdict, and the report is tried again.
    SettleRecord(*this, code, m_result.m_errorString.Get(), code == kPartnerRefused ? -3 : -1, nullptr);
    return code;
}

Code ecomm::EndTransactionRequest::OnErrorReply(int status, const std::string& body) {
    const Code code = EcommRequest::OnErrorReply(status, body);
    TraceReply(*this, Logger::kLevelRecord, Logger::kKindReply, body);
    Waited("[CRM] Waiting time for ending the transaction");
    // Only the partner's readable refusal settles the purchase as refused;
    // a server's failure or an answer that does not read is no verdict: the
    // purchase is to be reported again ("try later"), never verified.
    if (code == kPartnerDetails && status < 500) {
        const Code settled =
            SettleRecord(*this, static_cast<Code>(m_result.m_errorCode), m_result.m_errorString.Get(), -3,
                         "[end_transaction] Ecomm request data failed to parse");
        // Input that cannot be read back replaces the partner's verdict with kBadArgument, since
        // there is no record to settle.
        return settled != kOk ? settled : code;
    }
    SettleRecord(*this, code == kPartnerDetails ? static_cast<Code>(m_result.m_errorCode) : code,
                 m_result.m_errorString.Get(), -1, nullptr);
    return code;
}

// No reply means no verdict, so the record gets -1. RunRequest echoes such a record until
// Reprocessed has restored its state.
Code ecomm::EndTransactionRequest::OnError(Code code, const std::string& message) {
    TraceFailure(*this, code, message);
    SettleRecord(*this, code, message, -1, nullptr);
    return code;
}

Code ecomm::CheckLimitationsRequest::BuildRequest(ovwebtools::UrlRequest& request) {
    JsonReader input;
    // The parse result is not looked at: the test of "items" decides. Without at least one item
    // there is nothing to ask about, and the request ends with kNoTransfer before it is sent.
    input.parse(m_inputData);
    const JsonReader items = input["items"];
    if (!(items.IsArray() || items.IsObject()) || items.size() == 0) return kNoTransfer;
    std::string shop, payload;
    // The first billing method of the first item names the shop for the whole check; further items
    // are not looked at.
    items[0]["billing_methods"][0].read("name", shop);
    Field(request, payload, "action", "check_limit");
    Field(request, payload, "shop", Encoded(shop));
    // The limits are the player's: the partner knows the player by the token.
    Field(request, payload, "token", Encoded(Settings().m_access_token.Get()));
    request.SetUrl(GetAddress().c_str(), 0);
    request.SetMethod(ovwebtools::UrlRequest::kGet);
    Started("GET", payload);
    return kOk;
}

Code ecomm::CheckLimitationsRequest::ParseReply(std::string& body) {
    TraceReply(*this, Logger::kLevelRecord, Logger::kKindReply, body);
    Waited("[CRM] Waiting time for checking limitations");
    ovwebtools::Log(ovwebtools::kLogVerbose, "[check_limitations] Got data from ecomm : %s",
                    BodyLength(body).c_str());
    // The reply is passed on unread as the output. The move must stay last, as the trace and the
    // log above still need the body's length.
    m_outputData = std::move(body);
    return kOk;
}

Code ecomm::CheckLimitationsRequest::OnErrorReply(int status, const std::string& body) {
    const Code code = EcommRequest::OnErrorReply(status, body);
    TraceReply(*this, Logger::kLevelError, Logger::kKindError, body);
    Waited("[CRM] Waiting time for checking limitations");
    // Details settle the record with -3 whatever the status, so a 503 with a readable body counts
    // as a refusal here, unlike in EndTransactionRequest.
    if (code != kPartnerDetails) return code;
    const Code settled =
        SettleRecord(*this, static_cast<Code>(m_result.m_errorCode), m_result.m_errorString.Get(), -3,
                     "[check_limitations] Ecomm request data failed to parse");
    return settled != kOk ? settled : code;
}

Code ecomm::CheckLimitationsRequest::OnError(Code code, const std::string& message) {
    TraceFailure(*this, code, message);
    SettleRecord(*this, code, message, -1, nullptr);
    return code;
}

// ---------------------------------------------------------------- the service

OVEcommCRMService::OVEcommCRMService(PartnerSetup setup)
    : PartnerServiceCore(kServiceName, std::move(setup)) {}

// Shuts down while m_settings still exists, because the requests made by RunRequest hold a pointer
// to it.
OVEcommCRMService::~OVEcommCRMService() {
    Shutdown();
}

Code OVEcommCRMService::ReadSettings(const JsonReader& reader) {
    return m_settings.read(reader);
}

void OVEcommCRMService::WebToolsFailed(Code code) {
    char line[96];
    std::snprintf(line, sizeof line, "Could not initialize ovwebtools with error : 0x%8x", code);
    ovwebtools::Log(ovwebtools::kLogFatal, "%s", line);
    Trace(Logger::kLevelStartFailure, Logger::kKindError, line);
}

void OVEcommCRMService::Finished(EcommRequest& request) {
    // Keeps the first address found and never replaces it here. A request whose search failed has
    // an empty one, so the next request searches again.
    if (m_address.empty()) m_address = request.GetAddress();
}

// Acts on the shared settings object, so requests already made see the change when they build
// their fields. The answer is kOk whether or not set() took the attribute.
Code OVEcommCRMService::UpdateSettings(const ovwebtools::CustomAttribute& attribute) {
    m_settings.set(attribute);
    return kOk;
}

// Exact, case-sensitive match. The null check also protects RunRequest, which makes a std::string
// from the name right after this test.
bool OVEcommCRMService::IsRequestSupported(const char* request) const {
    if (request == nullptr) return false;
    for (const char* name : {kPreBuy, kEndTransaction, kCheckLimitations, kReprocess})
        if (std::strcmp(request, name) == 0) return true;
    return false;
}

// Answers without a request object: it takes the next id, advances the counter and posts a success
// with `data` as the output.
void OVEcommCRMService::AnswerAtOnce(const std::string& data, std::uint32_t requesterId,
                                     std::uint32_t& requestId) {
    requestId = m_nextRequestId++;
    m_work.Post(requestId, requesterId, m_name, Result(0, nullptr), data);
}

Code OVEcommCRMService::RunRequest(const char* request, const char* data, std::uint32_t requesterId,
                                   std::uint32_t& requestId) {
    if (!m_initialized) return kWrongState;
    if (!IsRequestSupported(request)) return kBadArgument;
    const std::string name = request;
    const bool noData = data == nullptr || *data == '\0';
    // Only check_limitations may come without data. Past this point the other requests have
    // non-null, non-empty data, which the string conversions below rely on.
    if (noData && name != kCheckLimitations) {
        const std::string message = "[" + name + "] requires data";
        ovwebtools::Log(ovwebtools::kLogMinor, "%s", message.c_str());
        Trace(Logger::kLevelError, Logger::kKindError, message);
        m_work.Post(requestId, requesterId, m_name, Result(static_cast<int>(kBadArgument), message.c_str()),
                    "");
        return kBadArgument;
    }
    if (name == kReprocess) {
        AnswerAtOnce(Reprocessed(data), requesterId, requestId);
        return kOk;
    }
    if (name == kEndTransaction) {
        int state = 0;
        if (JsonReader(data).read("transaction_state", state) != kOk) state = 0;
        // A negative state or 2 is echoed unchanged without asking the partner; 0 and 1 go out,
        // and a missing or unreadable state counts as 0. A record left at -1 thus has to pass
        // through reprocess_transaction before it can be reported again.
        if (state < 0 || state == 2) {
            AnswerAtOnce(data, requesterId, requestId);
            return kOk;
        }
    }
    EcommRequest::Origin origin;
    // The id is read but not advanced here, unlike in AnswerAtOnce; setting requestId is left to
    // Adopt.
    origin.id = m_nextRequestId;
    origin.requesterId = requesterId;
    origin.web = &m_web;
    origin.serverUrl = m_setup.serverUrl;
    origin.address = m_address;
    origin.settings = &m_settings;
    origin.input = data;
    EcommRequest* made = nullptr;
    if (name == kPreBuy) {
        made = new PreBuyRegistrationRequest(origin);
    } else if (name == kEndTransaction) {
        made = new EndTransactionRequest(origin);
    } else {
        made = new CheckLimitationsRequest(origin);
    }
    // Hands over the raw pointer; nothing in this function deletes the object.
    return Adopt(made, requestId);
}

}  // namespace iap
