/*
 * Reads and writes whole files for tests and gives each test a core of its own, made on request by
 * MakeCore and destroyed in TearDown.
 */
#include "lib/ovf/source/tests/TestCore.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace ovf_test {

// A file that cannot be opened gives an empty string, the same answer as an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WriteFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    return static_cast<bool>(out);
}

void CoreTest::SetUp() {
    ASSERT_FALSE(m_temp.Path().empty());
}

void CoreTest::TearDown() {
    // A test that never called MakeCore has no core to destroy.
    if (m_core != nullptr) ovf::Core::Destroy();
    m_core = nullptr;
}

ovf::CoreSettings CoreTest::MakeSettings() const {
    ovf::CoreSettings settings;
    for (int i = 0; i < 5; ++i) settings.baseFolders[i] = Base(i);
    return settings;
}

void CoreTest::MakeCore(const ovf::CoreSettings& settings) {
    for (int i = 0; i < 5; ++i) mkdir(Base(i).c_str(), 0700);
    m_core = ovf::Core::Create(settings);
    ASSERT_NE(m_core, nullptr);
}

std::string CoreTest::Base(int index) const {
    return m_temp / ("base" + std::to_string(index));
}

}  // namespace ovf_test
