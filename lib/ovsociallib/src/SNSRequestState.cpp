/*
 * Packs a request's parameters into one byte stream and unpacks them again. The writing side puts
 * the count first, then a type tag and a value for each parameter. The reading side starts with
 * getParamCount, which rewinds, then calls getParamType and the getter matching that tag, in the
 * order written. Both sides share the stream's position, so all writing has to come before
 * reading.
 */
#include "lib/ovsociallib/src/SNSRequestState.h"

#include <atomic>

namespace sociallib {

namespace {
std::atomic<int> g_nextRequestId{0};
}

// fetch_add returns the old value, so ids start at 0 and stay distinct even when requests are made
// on several threads.
SNSRequestState::SNSRequestState(int network, SNSOperation operation, int requestType, int responseType,
                                 int state)
    : m_id(g_nextRequestId.fetch_add(1)),
      m_state(state),
      m_requestType(requestType),
      m_responseType(responseType),
      m_snsType(network),
      m_callback(operation) {}

void SNSRequestState::writeInt32(int value) {
    // Shifting the unsigned bits gives the same low-byte-first layout on every processor: -2 is
    // stored as FE FF FF FF.
    const auto bits = static_cast<std::uint32_t>(value);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                                   static_cast<std::uint8_t>(bits >> 16),
                                   static_cast<std::uint8_t>(bits >> 24)};
    m_params.write(bytes, 4);
}

int SNSRequestState::readInt32() {
    // Starts as zeros, so reading at the end of the stream gives 0.
    std::uint8_t bytes[4] = {0, 0, 0, 0};
    m_params.read(bytes, 4);
    const std::uint32_t bits = bytes[0] | (static_cast<std::uint32_t>(bytes[1]) << 8) |
                               (static_cast<std::uint32_t>(bytes[2]) << 16) |
                               (static_cast<std::uint32_t>(bytes[3]) << 24);
    return static_cast<int>(bits);
}

void SNSRequestState::writeParamCount(int n) {
    writeInt32(n);
}

bool SNSRequestState::writeStringParam(const std::string& text) {
    // Checked before the tag goes out, so a refused text leaves no half-written parameter; the
    // flag records the refusal.
    if (text.size() > CDynamicMemoryStream::kMaxStringBytes) {
        m_paramRefused = true;
        return false;
    }
    writeInt32(SNS_PARAM_STRING);
    m_params.writeString(text);
    return true;
}

bool SNSRequestState::writeStringArrayParam(const std::vector<std::string>& texts) {
    // All texts are checked before any is written, since one refused text refuses the whole list.
    for (const std::string& text : texts) {
        if (text.size() > CDynamicMemoryStream::kMaxStringBytes) {
            m_paramRefused = true;
            return false;
        }
    }
    // Tag, count, then the strings: "a" and "bc" take 4 + 4 + 3 + 4 = 15 bytes.
    writeInt32(SNS_PARAM_STRING_LIST);
    writeInt32(static_cast<int>(texts.size()));
    for (const std::string& text : texts) m_params.writeString(text);
    return true;
}

void SNSRequestState::writeIntParam(int value) {
    writeInt32(SNS_PARAM_INT);
    writeInt32(value);
}

void SNSRequestState::writeBoolParam(bool value) {
    writeInt32(SNS_PARAM_BOOL);
    // One byte, not four as for an int, so getBoolParam has to read exactly one to keep later
    // parameters aligned.
    const std::uint8_t byte = value ? 1 : 0;
    m_params.write(&byte, 1);
}

int SNSRequestState::getParamCount() {
    m_params.seek(0, 0);
    return readInt32();
}

int SNSRequestState::getParamType() {
    return readInt32();
}

std::string SNSRequestState::getStringParam() {
    std::string text;
    m_params.readString(text);
    return text;
}

std::vector<std::string> SNSRequestState::getStringArrayParam() {
    // A zero or negative count gives an empty list.
    const int count = readInt32();
    std::vector<std::string> texts;
    // A count the stream cannot hold stops at its end instead of making
    // millions of empty texts.
    for (int i = 0; i < count && m_params.tell() < m_params.getCapacity(); ++i) {
        std::string text;
        m_params.readString(text);
        texts.push_back(std::move(text));
    }
    return texts;
}

int SNSRequestState::getIntParam() {
    return readInt32();
}

bool SNSRequestState::getBoolParam() {
    std::uint8_t byte = 0;
    m_params.read(&byte, 1);
    return byte != 0;
}

// Replaces the response type the request was built with, so its answer is now read as text.
void SNSRequestState::fail(const std::string& text) {
    m_responseType = SNS_RESPONSE_STRING;
    m_resultString = text;
    m_state = SNS_REQUEST_STATE_ERROR;
}

}  // namespace sociallib
