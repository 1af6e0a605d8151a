// The library's file helpers: paths in the user folder, and downloads into a
// byte stream against a larkserver the test starts (what fills the stream,
// what leaves it empty, what is never fetched).

#include <gtest/gtest.h>

#include <string>

#include "lib/ovsociallib/src/SocialFiles.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"
#include "server/testing/ServerFixture.h"

namespace sociallib_test {
namespace {

using namespace sociallib;

std::string Bytes(const CDynamicMemoryStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getSize());
}

TEST(DocumentsPath, JoinsTheUserFolderAndAPlainName) {
    std::string path = "kept?";
    EXPECT_FALSE(getDocumentsPath(path, "serverConfig.sav")) << "no user folder";
    EXPECT_EQ(path, "");
    kesto_test::UserFolderShell shell("/home/player/documents/");
    kesto::System::SetShell(&shell);
    EXPECT_TRUE(getDocumentsPath(path, "serverConfig.sav"));
    EXPECT_EQ(path, "/home/player/documents/serverConfig.sav") << "the name keeps its letter case";
    for (const char* name : {"", "../gameplayer", "a/b", "/etc/passwd", "..", "x\n"}) {
        EXPECT_FALSE(getDocumentsPath(path, name)) << name;
        EXPECT_EQ(path, "") << name;
    }
    kesto::System::SetShell(nullptr);
}

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError();
        limits.caFile = server.caFile();
        limits.bodyLimit = 1000;
        ASSERT_TRUE(server.putFile("avatar.png", "\x89PNG picture bytes"));
        ASSERT_TRUE(server.putFile("full", std::string(1000, 'f')));
        ASSERT_TRUE(server.putFile("over", std::string(1001, 'o')));
    }
    void TearDown() override { EXPECT_TRUE(server.stop()) << server.errorOutput(); }

    std::string Download(const std::string& url) { return Download(url, limits); }
    std::string Download(const std::string& url, const DownloadLimits& within) {
        CDynamicMemoryStream stream("stale", 5);
        downloadUrlToStream(stream, url, within);
        return Bytes(stream);
    }

    larkserver_test::ServerFixture server;
    DownloadLimits limits;
};

TEST_F(DownloadTest, OnlyACompleteAnswerWithin200FillsTheStream) {
    EXPECT_EQ(Download(server.servicesUrl() + "/files/avatar.png?token=abc"), "\x89PNG picture bytes");
    EXPECT_EQ(Download(server.bootstrapUrl() + "/files/full"), std::string(1000, 'f')) << "exactly the limit";
    EXPECT_EQ(Download(server.servicesUrl() + "/files/over"), "") << "over the limit";
    EXPECT_EQ(Download(server.servicesUrl() + "/files/missing"), "") << "404";
    ASSERT_GE(server.addScript(R"({"path": "/files/slow", "delay_ms": 3000, "status": 200, "body": "late"})"),
              0);
    DownloadLimits quick = limits;
    quick.totalTimeoutMs = 300;
    EXPECT_EQ(Download(server.servicesUrl() + "/files/slow", quick), "") << "beyond the time-out";
    ASSERT_GE(
        server.addScript(R"({"path": "/files/cut", "status": 200, "body": "0123456789", "cut_after": 4})"),
        0);
    EXPECT_EQ(Download(server.servicesUrl() + "/files/cut"), "") << "a cut answer";
    ASSERT_GE(server.addScript(R"({"path": "/files/moved", "status": 302,
                                   "headers": {"Location": "/files/avatar.png"}, "body": ""})"),
              0);
    EXPECT_EQ(Download(server.servicesUrl() + "/files/moved"), "\x89PNG picture bytes")
        << "an https redirect";
    EXPECT_EQ(DownloadLimits().bodyLimit, 8u << 20);
    EXPECT_EQ(DownloadLimits().connectTimeoutMs, 5000);
    EXPECT_EQ(DownloadLimits().totalTimeoutMs, 15000);
}

TEST_F(DownloadTest, OtherSchemesAndNamesAreNeverFetched) {
    kesto_test::TempDir dir;
    const std::string local = dir.Put("secret.txt", "local bytes");
    ASSERT_FALSE(local.empty());
    ASSERT_TRUE(server.clearLog());
    for (const std::string& url :
         {"file://" + local, std::string("avatar.png"), std::string("/files/avatar.png"),
          std::string("ftp://127.0.0.1/x"), std::string("")})
        EXPECT_EQ(Download(url), "") << url;
    EXPECT_TRUE(server.requests().empty());

    ASSERT_GE(server.addScript(R"({"path": "/files/away", "status": 302, "headers": {"Location": "file://)" +
                               local + R"("}, "body": ""})"),
              0);
    EXPECT_EQ(Download(server.servicesUrl() + "/files/away"), "");
    EXPECT_EQ(server.requests().size(), 1u) << "the redirect alone; its file: target is not fetched";
}

}  // namespace
}  // namespace sociallib_test
