// The partner services' settings, their start and their result records,
// without a server: what Initialize refuses (the settings, a server
// address that would send in clear) and the two result records' extra
// members.

#include <gtest/gtest.h>

#include <string>

#include "iap/AssetsCRMService.h"
#include "iap/SyndraCRMService.h"
#include "iap/tests/TestSupport.h"
#include "webtools/JsonReader.h"

namespace {

// Puts the two partner services through the same inputs and pins where their answers differ. The
// first test hands one name, settings text and address to a fresh service of both kinds and
// compares the codes and the state left behind. The second goes below Initialize to the settings
// reader, to see what a failed read leaves in its fields and in the log. The third reads the
// result records from JSON and writes them back, so that the base code, the service's own members
// and the logged step are checked together.
constexpr const char* kServer = "https://127.0.0.1:1";

TEST(PartnerServices, InitializeRefusesBadSettingsAndAddressesInClear) {
    struct Row {
        const char* what;
        const char* serverUrl;
        const char* name;
        const char* settings;
        iap::Code syndra;
        iap::Code assets;
    };
    const Row rows[] = {
        {"no name", kServer, nullptr, "{}", iap::kBadArgument, iap::kBadArgument},
        {"no settings", kServer, "s", nullptr, iap::kBadArgument, iap::kBadArgument},
        {"settings not JSON", kServer, "s", "{client_id", iap::kBadArgument, iap::kBadArgument},
        {"no client id", kServer, "s", R"({"access_token":"t"})", iap::kBadArgument, iap::kOk},
        {"a null client id", kServer, "s", R"({"client_id":null})", iap::kWrongState, iap::kOk},
        {"a token that is no text", kServer, "s", R"({"client_id":"c","access_token":5})", iap::kBadArgument,
         iap::kOk},
        {"a save path that is no text", kServer, "s", R"({"client_id":"c","save_path":[]})", iap::kOk,
         iap::kOk},
        {"plain http to loopback", "http://127.0.0.1:20080", "s", R"({"client_id":"c"})", iap::kOk, iap::kOk},
        {"plain http elsewhere", "http://192.0.2.1:20001", "s", R"({"client_id":"c"})", iap::kBadArgument,
         iap::kBadArgument},
        {"a user part hiding the host", "http://127.0.0.1@192.0.2.1", "s", R"({"client_id":"c"})",
         iap::kBadArgument, iap::kBadArgument},
        {"another scheme", "ftp://127.0.0.1", "s", R"({"client_id":"c"})", iap::kBadArgument,
         iap::kBadArgument},
        {"no address", "", "s", R"({"client_id":"c"})", iap::kBadArgument, iap::kBadArgument},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // New services for every row: one that an earlier row had initialized would answer
        // kWrongState whatever the row holds.
        iap::SyndraCRMService syndra({row.serverUrl, {}});
        iap::AssetsCRMService assets({row.serverUrl, {}});
        EXPECT_EQ(syndra.Initialize(row.name, row.settings), row.syndra);
        EXPECT_EQ(assets.Initialize(row.name, row.settings), row.assets);
        EXPECT_EQ(syndra.IsInitialized(), row.syndra == iap::kOk);
        EXPECT_EQ(assets.IsInitialized(), row.assets == iap::kOk);
        if (row.syndra == iap::kOk) {
            // The settings "{}" lack a client id and would give kBadArgument on a fresh service,
            // so kWrongState shows that the state is checked before the settings.
            EXPECT_EQ(syndra.Initialize("s", "{}"), iap::kWrongState);
        }
    }
}

TEST(PartnerServices, ASettingsFailureIsLoggedAndClearsThem) {
    iap_test::LogCapture log;
    iap::SyndraCRMService::CreationSettings settings;
    // A value set beforehand shows that the failure empties the field; without it, an untouched
    // field would look the same.
    settings.m_clientId = "before";
    EXPECT_EQ(settings.read(ovwebtools::JsonReader(R"({"access_token":"t","client_id":3})")),
              iap::kBadArgument);
    EXPECT_TRUE(
        log.Has("SyndraCRMService::CreationSettings parse failed [0x80000002] on : reader >> "
                "ovwebtools::JsonReader::ByName(\"client_id\", m_clientId)\n"));
    EXPECT_EQ(settings.m_clientId, "");
    // The token "t" was well formed, yet it must not outlive the failure of client_id.
    EXPECT_FALSE(settings.m_accessToken.IsSet());

    iap::AssetsCRMService::CreationSettings assets;
    assets.m_savePath = "/kept/";
    // Here a mistyped save_path is passed over: the read succeeds, takes client_id, and leaves the
    // path that was set before.
    EXPECT_EQ(assets.read(ovwebtools::JsonReader(R"({"client_id":"c","save_path":7})")), iap::kOk);
    EXPECT_EQ(assets.m_clientId, "c");
    EXPECT_EQ(assets.m_savePath, "/kept/");
}

TEST(PartnerServices, TheResultRecordsReadAndWriteTheirOwnMembers) {
    struct Row {
        const char* json;
        iap::Code code;
        const char* written;  // after a successful read
        const char* logged;   // a failure's step
    };
    // A null syndra_error counts as absent and is left out on writing, while "404" as text fails
    // the read. Without iap_error the logged step is the base record's read, not one of the
    // record's own members.
    const Row rows[] = {
        {R"({"iap_error":-5,"syndra_error":404,"syndra_error_string":"gone"})", iap::kOk,
         "{\"iap_error\":-5,\"syndra_error\":404,\"syndra_error_string\":\"gone\"}\n", nullptr},
        {R"({"iap_error":0,"syndra_error":null})", iap::kOk, "{\"iap_error\":0}\n", nullptr},
        {R"({"iap_error":0,"syndra_error":"404"})", iap::kBadArgument, nullptr,
         "SyndraCRMService::ResultSyndra parse failed [0x80000002] on : reader >> "
         "ovwebtools::JsonReader::ByName(\"syndra_error\", m_syndraError)\n"},
        {R"({"syndra_error":1})", iap::kBadArgument, nullptr,
         "SyndraCRMService::ResultSyndra parse failed [0x80000002] on : Result::read(reader)\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        iap_test::LogCapture log;
        iap::SyndraCRMService::ResultSyndra result;
        EXPECT_EQ(result.read(ovwebtools::JsonReader(row.json)), row.code);
        if (row.written != nullptr) {
            EXPECT_EQ(result.ToText(), row.written);
        }
        if (row.logged != nullptr) {
            EXPECT_TRUE(log.Has(row.logged));
        }
    }
    iap_test::LogCapture log;
    iap::AssetsCRMService::ResultAssets assets;
    EXPECT_EQ(assets.read(ovwebtools::JsonReader(R"({"iap_error":1,"assets_error_string":2})")),
              iap::kBadArgument);
    EXPECT_TRUE(
        log.Has("AssetsCRMService::ResultAssets parse failed [0x80000002] on : reader >> "
                "ovwebtools::JsonReader::ByName(\"assets_error_string\", m_assetsErrorString)\n"));
    assets.m_serviceError.Set(3);
    // The failed read had already taken iap_error 1 and keeps it. The text member stays unset and
    // is not written.
    EXPECT_EQ(assets.ToText(), "{\"assets_error\":3,\"iap_error\":1}\n");
}

}  // namespace
