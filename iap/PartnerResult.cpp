#include "iap/PartnerResult.h"

#include "iap/RecordLog.h"

namespace iap {

namespace {

std::string Step(bool reading, const char* key, const char* member) {
    return std::string(reading ? "reader >> ovwebtools::JsonReader::ByName(\""
                               : "writer << ovwebtools::JsonWriter::ByName(\"") +
           key + "\", " + member + ")";
}

}  // namespace

Code PartnerResult::read(const ovwebtools::JsonReader& reader) {
    using ovwebtools::JsonReader;
    Code code = Result::read(reader);
    if (code != kOk) {
        LogParseFailure(m_names->record, code, "Result::read(reader)");
        return code;
    }
    code = reader >> JsonReader::ByName(m_names->errorKey, m_serviceError);
    if (code != kOk) {
        LogParseFailure(m_names->record, code, Step(true, m_names->errorKey, m_names->errorMember).c_str());
        return code;
    }
    code = reader >> JsonReader::ByName(m_names->errorStringKey, m_serviceErrorString);
    if (code != kOk) {
        LogParseFailure(m_names->record, code,
                        Step(true, m_names->errorStringKey, m_names->errorStringMember).c_str());
        return code;
    }
    return kOk;
}

Code PartnerResult::write(ovwebtools::JsonWriter& writer) const {
    using ovwebtools::JsonWriter;
    Code code = Result::write(writer);
    if (code != kOk) {
        LogParseFailure(m_names->record, code, "Result::write(writer)");
        return code;
    }
    code = writer << JsonWriter::ByName(m_names->errorKey, m_serviceError);
    if (code != kOk) {
        LogParseFailure(m_names->record, code, Step(false, m_names->errorKey, m_names->errorMember).c_str());
        return code;
    }
    code = writer << JsonWriter::ByName(m_names->errorStringKey, m_serviceErrorString);
    if (code != kOk) {
        LogParseFailure(m_names->record, code,
                        Step(false, m_names->errorStringKey, m_names->errorStringMember).c_str());
        return code;
    }
    return kOk;
}

}  // namespace iap
