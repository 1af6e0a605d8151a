#pragma once
// A temporary key store and install id for the community credentials: the
// community settings point at them, fresh login managers stand in for the
// singletons, and every log line of the web tools and the key store is kept
// (at the most detailed level). "After a restart" is a child process over
// the same store file with managers of its own.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/ovlive2/ovive2/CommunitySettings.h"
#include "lib/ovlive2/ovive2/LoginManager.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/keystore/StoreFile.h"
#include "webtools/Log.h"

namespace ovlive2_test {

class CredentialsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.Path().empty());
        ovlive2::CommunitySettings settings;
        settings.keyStorePath = StorePath();
        settings.installIdPath = folder / "installid";
        settings.requestKey = "Tk4vQp8z";
        ovlive2::SetCommunitySettings(settings);
        FreshManagers();
        ovwebtools::SetMaxLogLevel(ovwebtools::kLogVerbose);
        ovwebtools::SetLogSink([this](int, const std::string& text) { log.push_back(text); });
        platform::SetKeyStoreLog([this](const std::string& line) { log.push_back(line); });
    }
    void TearDown() override {
        ovwebtools::SetLogSink(nullptr);
        ovwebtools::SetMaxLogLevel(ovwebtools::kLogMinor);
        platform::SetKeyStoreLog(nullptr);
        ovlive2::LoginManagerOVIVE::SetInstanceForTests(nullptr);
        ovlive2::LoginManagerIPad::SetInstanceForTests(nullptr);
        ovlive2::LoginManagerIPhone::SetInstanceForTests(nullptr);
        ovlive2::SetCommunitySettings({});
    }

    std::string StorePath() const { return folder / "secure-items"; }

    // New managers over the store, as a new process has: nothing in memory.
    void FreshManagers() {
        const std::string group = ovlive2::CommunitySettings().accessGroup;
        webApp = std::make_unique<ovlive2::LoginManagerOVIVE>(StorePath(), group);
        tablet = std::make_unique<ovlive2::LoginManagerIPad>(StorePath(), group);
        phone = std::make_unique<ovlive2::LoginManagerIPhone>(StorePath(), group);
        ovlive2::LoginManagerOVIVE::SetInstanceForTests(webApp.get());
        ovlive2::LoginManagerIPad::SetInstanceForTests(tablet.get());
        ovlive2::LoginManagerIPhone::SetInstanceForTests(phone.get());
    }

    // What `read` answers in a child process that starts with fresh managers
    // over the same files; "(no answer)" when the child failed.
    std::string AfterRestart(const std::function<std::string()>& read) {
        const std::string answer = folder / "answer";
        std::remove(answer.c_str());
        const pid_t child = ::fork();
        if (child == 0) {
            FreshManagers();
            std::ofstream(answer, std::ios::binary) << read();
            ::_exit(0);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            return "(no answer)";
        return kesto_test::TempDir::Slurp(answer);
    }

    // True when some kept log line holds `text`.
    bool Logged(const std::string& text) const {
        for (const std::string& line : log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    kesto_test::TempDir folder;
    std::vector<std::string> log;
    std::unique_ptr<ovlive2::LoginManagerOVIVE> webApp;
    std::unique_ptr<ovlive2::LoginManagerIPad> tablet;
    std::unique_ptr<ovlive2::LoginManagerIPhone> phone;
};

}  // namespace ovlive2_test
