// The device store's receipt key as larkserver keeps it, and its check of
// receipts with that key.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/devicestore/receipt/StoreReceipt.h"
#include "server/testing/ServerFixture.h"

namespace {

using larkserver_test::ServerFixture;

unsigned Mode(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 07777) : 0;
}

std::string Key(const std::string& path) {
    std::string key, error;
    EXPECT_TRUE(platform::ReadStoreKeyFile(path, key, error)) << error;
    return key;
}

TEST(StoreReceipts, TheKeyIsMadeOwnerOnlyInTheDataFolderAndKeptAcrossRestarts) {
    ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    const std::string file = server.storeKeyFile();
    EXPECT_EQ(file, server.dataDir() + "/store-key");
    EXPECT_EQ(Mode(file), 0600u);
    const std::string key = Key(file);
    EXPECT_EQ(key.size(), 32u);
    ASSERT_TRUE(server.restart()) << server.lastError();
    EXPECT_EQ(Key(server.storeKeyFile()), key);

    // A receipt signed with the key checks; one of another key, or with a byte changed, does not.
    const platform::ReceiptFields fields{"1000000000000042", "gems_100", 2, 1367431449};
    const std::string receipt = platform::SignReceipt(fields, key);
    const Json::Value valid = server.checkReceipt(receipt);
    EXPECT_EQ(valid["check"].asString(), "valid") << server.lastError();
    EXPECT_EQ(valid["transaction_id"].asString(), "1000000000000042");
    EXPECT_EQ(valid["product_id"].asString(), "gems_100");
    EXPECT_EQ(valid["quantity"].asInt(), 2);
    EXPECT_EQ(valid["date"].asInt64(), 1367431449);
    EXPECT_EQ(server.checkReceipt(platform::SignReceipt(fields, std::string(32, 'x')))["check"].asString(),
              "forged");
    std::string changed = receipt;
    changed[changed.find("gems_100") + 5] = '2';
    EXPECT_EQ(server.checkReceipt(changed)["check"].asString(), "forged");
    EXPECT_EQ(server.checkReceipt("not a receipt")["check"].asString(), "unreadable");
    EXPECT_TRUE(server.stop()) << server.lastError();
}

TEST(StoreReceipts, AGivenKeyFileIsUsedAndABadOneStopsTheStart) {
    kesto_test::TempDir folder;
    const std::string given = folder / "given.key";
    std::ofstream(given) << "  00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF\n";
    ServerFixture server;
    larkserver_test::StartOptions options;
    options.extraArgs = {"--store-key", given};
    ASSERT_TRUE(server.start(options)) << server.lastError();
    EXPECT_EQ(server.storeKeyFile(), given);
    EXPECT_EQ(server.checkReceipt(platform::SignReceipt({"7", "p", 1, 0}, Key(given)))["check"].asString(),
              "valid");
    ASSERT_TRUE(server.stop()) << server.lastError();

    const std::string bad = folder / "bad.key";
    std::ofstream(bad) << "not hex\n";
    ServerFixture refused;
    options.extraArgs = {"--store-key", bad};
    EXPECT_FALSE(refused.start(options));
    EXPECT_NE(refused.errorOutput().find("the store key " + bad + " is not hex digits"), std::string::npos)
        << refused.errorOutput();
}

}  // namespace
