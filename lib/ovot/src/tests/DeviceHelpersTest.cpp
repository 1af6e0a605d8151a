/*
 * Checks the free helper functions for the checksum, the device's identity and locale, the boot
 * clock, file queries and the path of a file in the user folder. The identity, clock and path
 * helpers answer from the host last given to SetTrackingHost, so a test sets a host and then reads
 * through the same global functions. Host and manager are shared by the whole process, hence the
 * reset around each test.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/TrackingManager.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

class DeviceHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { ovot::TrackingManager::ResetForTests(); }
    void TearDown() override { ovot::TrackingManager::ResetForTests(); }
};

TEST_F(DeviceHelpersTest, Crc32IsTheStandardOneAndItsRegisterIsItsInverse) {
    EXPECT_EQ(ovot::Crc32("abc", 3), 0x352441C2u);
    // The update function returns the bare register: Crc32 starts it at 0xFFFFFFFF and inverts the
    // result, so "abc" leaves 0xCADBBE3D here.
    EXPECT_EQ(ovot::Crc32Update(0xFFFFFFFFu, "abc", 3), ~0x352441C2u);
    EXPECT_EQ(ovot::Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(ovot::Crc32("", 0), 0u);
    // Fed in pieces, the register carries over.
    const std::uint32_t first = ovot::Crc32Update(0xFFFFFFFFu, "1234", 4);
    // The closing XOR is the inversion that Crc32 would have applied; it belongs after the last
    // piece only, not between pieces.
    EXPECT_EQ(ovot::Crc32Update(first, "56789", 5) ^ 0xFFFFFFFFu, 0xCBF43926u);
}

TEST_F(DeviceHelpersTest, Crc32OfNoDataIsReportedWhenTheManagerExists) {
    std::vector<int> codes;
    ovot::TrackingHost host;
    host.errors = [&codes](int code, int, const std::string&) { codes.push_back(code); };
    ovot::SetTrackingHost(host);
    // A null buffer answers 0 instead of the register passed in. The report goes through the
    // manager, and the helper does not create one just for that.
    EXPECT_EQ(ovot::Crc32Update(0xFFFFFFFFu, nullptr, 3), 0u);
    EXPECT_TRUE(codes.empty());
    ovot::TrackingManager::GetInstance();
    // Without a user folder the start-up's events had no file (57257).
    codes.clear();
    EXPECT_EQ(ovot::Crc32Update(0xFFFFFFFFu, nullptr, 3), 0u);
    EXPECT_EQ(codes, std::vector<int>{57254});
}

TEST_F(DeviceHelpersTest, TheIdentityComesFromTheHostWithLocaleFallbacks) {
    EXPECT_EQ(ovot::GetAdvertisingId(), "");
    EXPECT_EQ(ovot::GetVendorId(), "");
    EXPECT_EQ(ovot::GetLanguage(), "en");
    EXPECT_EQ(ovot::GetCountry(), "XX");
    ovot::TrackingHost host;
    // The values are positional: advertising id, vendor id, model, system version, language,
    // country.
    host.identity = [] { return ovot::DeviceIdentity{"udid-1", "idfv-1", "x86_64", "6.1.0", "pt", "BR"}; };
    ovot::SetTrackingHost(host);
    EXPECT_EQ(ovot::GetAdvertisingId(), "udid-1");
    EXPECT_EQ(ovot::GetVendorId(), "idfv-1");
    EXPECT_EQ(ovot::GetDeviceModel(), "x86_64");
    EXPECT_EQ(ovot::GetOsVersion(), "6.1.0");
    EXPECT_EQ(ovot::GetLanguage(), "pt");
    EXPECT_EQ(ovot::GetCountry(), "BR");
    EXPECT_EQ(ovot::GetCarrierCode(), "0");
    EXPECT_EQ(ovot::GetMacAddress("en0"), "");
}

TEST_F(DeviceHelpersTest, TheBootClockIsReadIn64Bits) {
    timespec boot{};
    ASSERT_EQ(clock_gettime(CLOCK_BOOTTIME, &boot), 0);
    const std::int64_t before = static_cast<std::int64_t>(boot.tv_sec) * 1000 + boot.tv_nsec / 1000000;
    const std::int64_t upTime = ovot::GetUpTimeMs();
    EXPECT_GE(upTime, before);
    // The clock moves on between the two readings, so a minute is allowed instead of equality.
    EXPECT_LT(upTime, before + 60000);
    ovot::TrackingHost host;
    // Thirty days are 2,592,000,000 ms, past the signed 32-bit limit of 2,147,483,647; a narrowed
    // value would come out negative.
    host.upTimeMs = [] { return std::int64_t{30} * 24 * 3600 * 1000; };
    ovot::SetTrackingHost(host);
    EXPECT_EQ(ovot::GetUpTimeMs(), 2592000000);
}

TEST_F(DeviceHelpersTest, FilesAreMissingEmptyOrSized) {
    kesto_test::TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string empty = dir.Path() + "/empty";
    const std::string one = dir.Path() + "/one";
    std::ofstream(empty).close();
    std::ofstream(one) << 'x';
    struct Case {
        std::string path;
        bool missingOrEmpty;
        std::int32_t size;
    };
    const Case cases[] = {{dir.Path() + "/missing", true, 99}, {empty, true, 0}, {one, false, 1}};
    for (const Case& c : cases) {
        // 99 is a marker: a missing file leaves the size untouched, while an empty one sets it to
        // 0.
        std::int32_t size = 99;
        EXPECT_EQ(ovot::IsFileMissingOrEmpty(c.path, size), c.missingOrEmpty) << c.path;
        EXPECT_EQ(size, c.size) << c.path;
    }
    std::int32_t size = 0;
    std::int64_t modified = 5;
    // Unlike the query above, this one overwrites both outputs on failure, with -1 and 0.
    EXPECT_FALSE(ovot::GetFileInfo(dir.Path() + "/missing", size, modified));
    EXPECT_EQ(size, -1);
    EXPECT_EQ(modified, 0);
    EXPECT_TRUE(ovot::GetFileInfo(one, size, modified));
    EXPECT_EQ(size, 1);
    EXPECT_GT(modified, 0);
}

TEST_F(DeviceHelpersTest, DocumentsPathsNeedAUserFolder) {
    EXPECT_EQ(ovot::GetDocumentsPath("ses_info.dat"), "");
    ovot::TrackingHost host;
    host.userFolder = "/tmp/user";
    ovot::SetTrackingHost(host);
    EXPECT_EQ(ovot::GetDocumentsPath("ses_info.dat"), "/tmp/user/ses_info.dat");
    // A folder that already ends in a slash must not get a second one.
    host.userFolder = "/tmp/user/";
    ovot::SetTrackingHost(host);
    EXPECT_EQ(ovot::GetDocumentsPath("ses_info.dat"), "/tmp/user/ses_info.dat");
}

}  // namespace
