#pragma once
// The storage service's facade ("storage", manager slot 1, operations
// 1001-1006, scope "storage"): data objects under a key for an owner, plain
// and with entity tags. The game keeps its saves this way: a queued
// request-style SetData under the key for its own account, "public" so that
// friends can read it, and GetData back.
//
// Request style: "key", "credential" (the owner: "me" or "TYPE:USER"),
// "data", "e-tag" strings and "visibility" signed int, as each operation
// lists them, plus "accountType" for the token. Types only are checked (an
// empty text passes). The plain read keeps the body as the text response,
// the entity-tag read as raw bytes, whatever the status (a 304 keeps none,
// an error its status digits).
//
// Argument style: the owner is "me" for an empty user name or "me", else the
// owner type's name, ":" and the user name. An empty key (the entity-tag
// read excepted) or empty data, a visibility outside 0-3 and a null body or
// length pointer answer -22; a credential type not logged in -19; both before
// anything is queued or sent. The plain read (1002) takes the caller's token,
// authorizes nothing and reads "me"; reading another owner is 1003.

#include <json/value.h>

#include <memory>
#include <string>

#include "lib/zephra/source/OperationCallback.h"
#include "lib/zephra/source/ZephraImplementation/ZephraFacade.h"

namespace zephra {

class Bramholt;

class Zephra_Bramholt : public ZephraFacade {
public:
    enum : int {
        kSetData = 1001,
        kGetData = 1002,
        kGetUserData = 1003,
        kDeleteData = 1004,
        kSetDataWithETag = 1005,
        kGetDataWithETag = 1006,
    };
    static constexpr const char* kScope = "storage";

    explicit Zephra_Bramholt(Zephra& client);

    int SetData(ZephraRequest* request);
    int GetData(ZephraRequest* request);
    int DeleteData(ZephraRequest* request);
    int SetDataWithETag(ZephraRequest* request);
    int GetDataWithETag(ZephraRequest* request);

    int SetData(const std::string& key, const std::string& data, int credentialType, int forCredentials,
                const std::string& forUsername, int visibility, bool async, OperationCallback callback,
                void* callerData);
    int GetData(const std::string& key, const std::string& accessToken, char** body, int* length, bool async,
                OperationCallback callback, void* callerData);
    int GetUserData(const std::string& key, char** body, int* length, int credentialType, int forCredentials,
                    const std::string& forUsername, bool async, OperationCallback callback, void* callerData);
    int DeleteData(const std::string& key, int credentialType, bool async, OperationCallback callback,
                   void* callerData);
    int SetDataWithETag(const std::string& key, const std::string& etag, const std::string& data,
                        int credentialType, int forCredentials, const std::string& forUsername,
                        int visibility, bool async, OperationCallback callback, void* callerData);
    int GetDataWithETag(const std::string& key, const std::string& etag, char** body, int* length,
                        int credentialType, int forCredentials, const std::string& forUsername, bool async,
                        OperationCallback callback, void* callerData);

    // "me", or the owner type's name, ":" and the user name.
    static std::string BuildOwner(int forCredentials, const std::string& forUsername);
    // The manager, or null.
    Bramholt* GetBramholt();

protected:
    std::unique_ptr<BaseServiceManager> MakeManager(const std::string& address) override;

private:
    // The request style's bodies once the parameters passed, with an entity
    // tag or not.
    int Write(ZephraRequest* request, bool tagged);
    int Read(ZephraRequest* request, bool tagged);
    // The argument style's writes (1001, 1005) and owner reads (1003, 1006).
    int WriteData(int operationCode, const std::string& key, const std::string& etag, const std::string& data,
                  int credentialType, int forCredentials, const std::string& forUsername, int visibility,
                  bool async, OperationCallback callback, void* callerData);
    int ReadData(int operationCode, const std::string& key, const std::string& etag, char** body, int* length,
                 int credentialType, int forCredentials, const std::string& forUsername, bool async,
                 OperationCallback callback, void* callerData);
};

}  // namespace zephra
