/*
 * Looks up a user's text fields and keeps the picture bytes as a copy of the caller's stream.
 */
#include "lib/ovsociallib/src/SNSRecords.h"

namespace sociallib {

const std::string SNSUserData::kName = "name";
const std::string SNSUserData::kId = "id";
const std::string SNSUserData::kPicture = "picture";

namespace {
// Lives as long as the program, so the reference getValue returns for a missing key stays valid.
const std::string kNoValue;
}

SNSUserData::SNSUserData(const Fields& fields) : m_fields(fields) {}

SNSUserData::SNSUserData(const Fields& fields, const CDynamicMemoryStream& data)
    : m_fields(fields), m_hasData(true), m_data(data) {}

const std::string& SNSUserData::getValue(const std::string& key) const {
    const auto found = m_fields.find(key);
    return found == m_fields.end() ? kNoValue : found->second;
}

std::string SNSUserData::getFirstName() const {
    const std::string& name = getValue(kName);
    // Without a blank, find gives npos and substr returns the whole name; "Ann Lee" gives "Ann".
    return name.substr(0, name.find(' '));
}

void SNSUserData::setData(const CDynamicMemoryStream& data) {
    m_data = data;
}

}  // namespace sociallib
