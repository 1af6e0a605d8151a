#pragma once
// The account records the authentication service answers for "/users/me"
// ({"credentials": [...]}, each element a credential name "TYPE:USER" or an
// object with the texts "type" and "username"), and the two reports the
// authentication facade makes from them: which logged-in credentials belong
// to distinct accounts, and which credential types two accounts share.
// Every item made here has the response type 8.

#include <json/value.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lib/zephra/source/BaseJSONServiceResponse.h"

namespace zephra {

using ResponseList = std::vector<BaseJSONServiceResponse>;

namespace AccountRecords {

enum : int {
    kResponseType = 8,
    kNotARecord = -12,      // distinct accounts: a record or an element that does not read
    kNoCredentials = -233,  // conflicts: a record's first item has no "credentials" array
    kEmptyRecord = -234,    // conflicts: a record list is empty
    kConflicts = -235,      // conflicts: at least one credential type is shared
};

// The "credentials" array of the record's first item; null when the list is
// empty or that item has none.
const Json::Value* CredentialsOf(const ResponseList& record);
// The credential name of one element: a text as it is, an object's "type",
// ":" and "username" (empty unless both are texts). False for any other
// element.
bool ReadCredentialName(const Json::Value& element, std::string& name);

// Reads one credential type's record into the list (emptied first): 0 or a code.
using RecordFetch = std::function<int(int credentialType, ResponseList& record)>;
// `pending`: every logged-in credential, name -> type. Takes the smallest
// name, keeps it in `distinct` (type -> name), fetches its record and drops
// every pending credential the record names; until none is pending. With a
// single credential nothing is fetched. 0; the fetch's code or -12 (a record
// without a "credentials" array, an element that does not read), `distinct`
// then untouched.
int FindDistinctAccounts(std::map<std::string, int> pending, const RecordFetch& fetch,
                         std::map<int, std::string>& distinct);
// The one item of the distinct accounts: {NAME: TYPE, ...}, null when none.
BaseJSONServiceResponse DistinctAccountsItem(const std::map<int, std::string>& distinct);

// The credentials of the same type (the name up to its first ":") in both
// records, each pair appended to `out` as {TYPE: {"1": FIRST, "2": SECOND}}.
// -234 and -233 for the first record, then the second, as they fail; -235
// when a pair was appended; else `secondResult`. An element without a
// credential type (not read, or nothing before its ":") pairs with nothing.
int FindCredentialConflicts(const ResponseList& first, const ResponseList& second, int secondResult,
                            ResponseList& out);

}  // namespace AccountRecords
}  // namespace zephra
