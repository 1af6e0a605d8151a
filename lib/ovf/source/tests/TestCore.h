#pragma once
// A framework core over a fresh temporary folder for each test; base folder
// n is <temp>/base<n>, created empty.

#include <gtest/gtest.h>

#include <string>

#include "lib/ovf/source/Core.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace ovf_test {

std::string ReadFile(const std::string& path);
bool WriteFile(const std::string& path, const std::string& contents);

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Settings the core is made with; change them before calling MakeCore.
    ovf::CoreSettings MakeSettings() const;
    void MakeCore(const ovf::CoreSettings& settings);
    std::string Base(int index) const;

    kesto_test::TempDir m_temp;
    ovf::Core* m_core = nullptr;
};

}  // namespace ovf_test
