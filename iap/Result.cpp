/*
 * Reads and writes the outcome record as JSON and puts failures into one log format that rule
 * reading shares. Both directions handle the code first and the text second, and stop at the first
 * member that fails.
 */
#include "iap/Result.h"

#include "iap/Fields.h"
#include "iap/RecordLog.h"
#include "webtools/Log.h"

namespace iap {

// `step` is the text of the failed expression. Result::write reports through here too, so its
// failures also appear as "parse failed".
void LogParseFailure(const char* record, Code code, const char* step) {
    ovwebtools::Log(ovwebtools::kLogMinor, "%s parse failed [0x%8x] on : %s\n", record, code, step);
}

Result::Result(int code, const char* text) : m_errorCode(code) {
    // The text stays unset for null; an empty text is still passed to Set.
    if (text != nullptr) m_errorString.Set(text);
}

Code Result::read(const ovwebtools::JsonReader& reader) {
    using ovwebtools::JsonReader;
    Code code = reader >> JsonReader::ByName("iap_error", m_errorCode);
    if (code != kOk) {
        LogParseFailure("Result", code,
                        "reader >> ovwebtools::JsonReader::ByName(\"iap_error\", m_errorCode)");
        return code;
    }
    // When this member fails, m_errorCode already holds the value just read.
    code = reader >> JsonReader::ByName("iap_error_string", m_errorString);
    if (code != kOk) {
        LogParseFailure("Result", code,
                        "reader >> ovwebtools::JsonReader::ByName(\"iap_error_string\", m_errorString)");
        return code;
    }
    return kOk;
}

Code Result::write(ovwebtools::JsonWriter& writer) const {
    using ovwebtools::JsonWriter;
    Code code = writer << JsonWriter::ByName("iap_error", m_errorCode);
    if (code != kOk) {
        LogParseFailure("Result", code,
                        "writer << ovwebtools::JsonWriter::ByName(\"iap_error\", m_errorCode)");
        return code;
    }
    code = writer << JsonWriter::ByName("iap_error_string", m_errorString);
    if (code != kOk) {
        LogParseFailure("Result", code,
                        "writer << ovwebtools::JsonWriter::ByName(\"iap_error_string\", m_errorString)");
        return code;
    }
    return kOk;
}

std::string Result::ToText() const {
    return RecordText(*this);
}

}  // namespace iap
