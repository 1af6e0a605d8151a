#pragma once
// One social request: its network, type, state, the adapter operation that
// serves it, its parameters and its answer members. Parameters are a 4-byte
// count, then per parameter a 4-byte tag (1 string, 2 string list, 3 int,
// 6 bool) and the value; integers little-endian. A request with no
// parameters has an empty stream. Reads past the end give 0 and empty texts.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/DynamicMemoryStream.h"
#include "lib/ovsociallib/src/SNSRecords.h"
#include "lib/ovsociallib/src/SNSTypes.h"

namespace sociallib {

class SNSRequestState;
class SNSWrapperBase;
// An adapter operation, dispatched through the adapter's virtual table.
using SNSOperation = void (SNSWrapperBase::*)(SNSRequestState& request);

enum SNSParamTag : int {
    SNS_PARAM_STRING = 1,
    SNS_PARAM_STRING_LIST = 2,
    SNS_PARAM_INT = 3,
    SNS_PARAM_BOOL = 6,
};

class SNSRequestState {
public:
    SNSRequestState(int network, SNSOperation operation, int requestType, int responseType, int state);

    // Writers: each appends at the stream's position. The string writers
    // answer false, and write nothing more, for a text over 65535 bytes.
    void writeParamCount(int n);
    bool writeStringParam(const std::string& text);
    bool writeStringArrayParam(const std::vector<std::string>& texts);
    void writeIntParam(int value);
    void writeBoolParam(bool value);
    // True once a writer refused a parameter: the builder fails the request.
    bool paramRefused() const { return m_paramRefused; }

    // Readers: the count (from the start again), then tag and value per
    // parameter. A list stops where the stream ends.
    int getParamCount();
    int getParamType();
    std::string getStringParam();
    std::vector<std::string> getStringArrayParam();
    int getIntParam();
    bool getBoolParam();

    // Fails the request: response type 1, the text, SNS_REQUEST_STATE_ERROR.
    void fail(const std::string& text);
    bool isFinished() const {
        return m_state == SNS_REQUEST_STATE_SUCCESS || m_state == SNS_REQUEST_STATE_ERROR;
    }

    int m_id;
    int m_state;
    int m_requestType;
    int m_responseType;
    int m_snsType;
    bool m_discard = false;
    std::string m_name;
    SNSOperation m_callback;
    CDynamicMemoryStream m_params;
    bool m_flag = false;
    std::string m_resultString;
    std::vector<std::string> m_resultList;
    std::map<std::string, std::string> m_userNames;
    std::map<std::string, SNSUserData> m_userData;
    std::vector<SNSAchievementData> m_achievements;
    std::vector<SNSLeaderboardRowData> m_leaderboardRows;
    std::vector<SNSLeaderboard> m_leaderboards;
    CDynamicMemoryStream m_resultData;
    int m_resultInt = 0;
    bool m_dialogShown = false;
    bool m_cancelledByUser = false;
    int m_priority = 0;

private:
    void writeInt32(int value);
    int readInt32();

    bool m_paramRefused = false;
};

}  // namespace sociallib
