// The community screens' resource files in a temporary bundle and documents
// folder, and pictures fetched by address from a larkserver the test starts.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "lib/ovlive2/screens/CommunityPictures.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "server/testing/ServerFixture.h"

namespace ovlive2_test {
namespace {

using ovlive2::Picture;
using ovlive2::PictureFetcher;
using ovlive2::ResourcePlace;
using ovlive2::ResourcePlaces;

// stb_image_write may hand over a file in several pieces, so each call appends to the string
// behind `context`.
void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

// A PNG of one colour.
std::string Png(int w, int h, std::uint8_t red) {
    // All channels start at 255 and only each pixel's first byte is then set, so the colour is
    // (red, 255, 255) and opaque. The red value serves as a mark telling which file was read.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 255);
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = red;
    std::string out;
    EXPECT_NE(stbi_write_png_to_func(&Append, &out, w, h, 4, rgba.data(), w * 4), 0);
    return out;
}

// Missing parent folders are created first, because opening a file for writing does not make them.
void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(CommunityResources, NamesPlacesAndBadInput) {
    kesto_test::TempDir dir;
    const std::string root = dir.Path();
    const ResourcePlaces places{root + "/bundle", root + "/docs", ovlive2::kTabletResourceFolder};
    // The same name lies in both folders with different reds, 10 and 200, so the first pixel tells
    // which copy was taken.
    Write(root + "/bundle/OVIVE_RES_IPAD/both.png", Png(2, 2, 10));
    Write(root + "/docs/both.png", Png(2, 2, 200));
    Write(root + "/docs/docs_only.png", Png(3, 1, 50));
    Write(root + "/bundle/OVIVE_RES_IPAD/text.png", "not a picture");
    Write(root + "/docs/secret.txt", "kept out");
    Write(root + "/outside.png", Png(1, 1, 90));

    // "home.png" exists in neither folder: resolving only builds the path and does not look for
    // the file.
    EXPECT_EQ(ResolveResourcePath("home.png", ResourcePlace::kBundle, places),
              root + "/bundle/OVIVE_RES_IPAD/home.png");
    EXPECT_EQ(ResolveResourcePath("home.png", ResourcePlace::kDocuments, places), root + "/docs/home.png");
    const ResourcePlaces phone{root + "/bundle", root + "/docs", ovlive2::kPhoneResourceFolder};
    EXPECT_EQ(ResolveResourcePath("home.png", ResourcePlace::kBundle, phone),
              root + "/bundle/OVIVE_RES/home.png");

    // A `red` of -1 means that no pixel is compared, as a refused picture has none.
    struct Case {
        std::string name;
        Picture::Outcome outcome;
        int width;
        int red;  // of the first pixel
    } cases[] = {
        {"both.png", Picture::kMade, 2, 10},  // the bundle's copy
        {"docs_only.png", Picture::kMade, 3, 50},
        {"text.png", Picture::kNotAPicture, 0, -1},
        {"missing.png", Picture::kNotAPicture, 0, -1},
        {"", Picture::kNotAPicture, 0, -1},
        {"../outside.png", Picture::kNotAPicture, 0, -1},
        {"..", Picture::kNotAPicture, 0, -1},
        {"/" + root + "/outside.png", Picture::kNotAPicture, 0, -1},
        {root + "/outside.png", Picture::kNotAPicture, 0, -1},
        {"OVIVE_RES_IPAD/both.png", Picture::kNotAPicture, 0, -1},
        {std::string("both.png\0x", 10), Picture::kNotAPicture, 0, -1},
        {std::string(300, 'a') + ".png", Picture::kNotAPicture, 0, -1},
    };
    // The refused names include "..", absolute paths, a name with a subfolder, one with a zero
    // byte inside and one over 300 characters. "outside.png" is a real picture one level up, so
    // its refusal comes from the name and not from a missing file.
    for (const Case& c : cases) {
        const Picture picture = ovlive2::PictureFromResourceFile(c.name, places);
        EXPECT_EQ(picture.outcome, c.outcome) << c.name;
        EXPECT_EQ(picture.width, c.width) << c.name;
        if (c.red >= 0) {
            ASSERT_FALSE(picture.rgba.empty()) << c.name;
            EXPECT_EQ(picture.rgba[0], c.red) << c.name;
        }
    }
    // A resource need not be a picture: this text exists only in the documents folder and is read
    // whole from there.
    EXPECT_EQ(ovlive2::ReadResourceFile("secret.txt", places).value_or(""), "kept out");
    EXPECT_FALSE(ovlive2::ReadResourceFile("../secret.txt", places));
    // One pixel row is enough here, since the width alone puts the picture over the limit.
    EXPECT_EQ(ovlive2::DecodePicture(Png(4097, 1, 0)).outcome, Picture::kTooLarge);
    // Formats the services never send are not decoded, however well formed:
    // a 16-bit grey map cut after its header, a whole 8-bit one, a bitmap.
    for (const std::string& other :
         {std::string("P5\n9 9\n65535\n\x01\x02\x03\x04", 17), std::string("P5 1 1 255\n\x80", 12),
          std::string("BM") + std::string(60, '\0')}) {
        EXPECT_EQ(ovlive2::DecodePicture(other).outcome, Picture::kNotAPicture) << other.substr(0, 2);
    }
}

TEST(CommunityResources, TheShippedFoldersHoldTheFramesPictures) {
    // What the data build drew into each variant's folder, read as the screens read it.
    struct Case {
        const char* name;
        int tabletWidth, tabletHeight, phoneWidth, phoneHeight;
    } cases[] = {
        {"header.png", 1024, 44, 320, 44},
        {"footer.png", 1024, 62, 320, 62},
        {"background_loading.png", 512, 512, 320, 374},
        {"recommend_on.png", 122, 34, 61, 34},
        {"back_button.png", 144, 33, 72, 33},
        {"back.png", 70, 35, 70, 35},
        {"inbox-new_msg_on.png", 70, 35, 70, 35},
        {"unselected.png", 62, 56, 62, 56},
        {"selected.png", 62, 56, 62, 56},
        {"games.png", 32, 30, 32, 30},
        {"badge1.png", 24, 24, 24, 24},
        {"badge2_blue.png", 30, 24, 30, 24},
        {"badge3.png", 38, 24, 38, 24},
        {"loading_but.png", 36, 36, 36, 36},
        {"popup_w.png", 303, 63, 303, 63},
        {"selected_check.png", 24, 24, 24, 24},
        {"server_icon.png", 48, 48, 48, 48},
        {"close_but_on.png", 70, 35, 70, 35},
    };
    const ResourcePlaces tablet{LARK_DATA_DIR, "", ovlive2::kTabletResourceFolder};
    const ResourcePlaces phone{LARK_DATA_DIR, "", ovlive2::kPhoneResourceFolder};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each name is read from both variants' folders, because a tablet picture may differ in
        // size from the phone's: "header.png" is 1024 wide on one and 320 on the other.
        const Picture t = ovlive2::PictureFromResourceFile(c.name, tablet);
        const Picture p = ovlive2::PictureFromResourceFile(c.name, phone);
        ASSERT_EQ(t.outcome, Picture::kMade);
        ASSERT_EQ(p.outcome, Picture::kMade);
        EXPECT_EQ(t.width, c.tabletWidth);
        EXPECT_EQ(t.height, c.tabletHeight);
        EXPECT_EQ(p.width, c.phoneWidth);
        EXPECT_EQ(p.height, c.phoneHeight);
        // Something is drawn: not one flat colour.
        bool varied = false;
        // Compares every later pixel with the first, four bytes at a time, and stops at the first
        // that differs. Only the tablet's picture is looked at.
        for (std::size_t i = 4; i < t.rgba.size() && !varied; i += 4)
            varied = std::memcmp(&t.rgba[i], &t.rgba[0], 4) != 0;
        EXPECT_TRUE(varied);
    }
}

TEST(CommunityPictureFetch, OnlyHttpsOrLoopbackAndPlacedOnArrival) {
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    ASSERT_TRUE(server.putBlob("friend.png", Png(5, 4, 77), "image/png"));
    ASSERT_TRUE(server.putBlob("notes.txt", "no picture here", "text/plain"));
    platform::UrlLoaderSettings settings;
    // The server's own certificate authority is given to the loader, so that the https addresses
    // below can be verified.
    settings.caFile = server.caFile();
    platform::UrlLoader loader(settings);
    PictureFetcher fetcher(loader);
    const std::string https = server.servicesUrl();
    const std::string http = "http://127.0.0.1:" + std::to_string(server.httpPort());

    // The loopback host alone is not enough, as the ftp address shows, and plain http is refused
    // for other hosts, private ones included.
    for (const char* refused :
         {"http://example.com/friend.png", "http://10.0.0.1/a.png", "file:///etc/passwd",
          "javascript:alert(1)", "ftp://127.0.0.1/a.png", "friend.png", ""}) {
        bool called = false;
        // A refused address gives false at once, and its callback must stay silent even after a
        // pump, with no load left under way.
        EXPECT_FALSE(fetcher.Fetch(refused, [&](const Picture&) { called = true; })) << refused;
        loader.Pump();
        EXPECT_FALSE(called) << refused;
        EXPECT_EQ(loader.Loading(), 0u) << refused;
    }

    struct Case {
        std::string url;
        Picture::Outcome outcome;
        int width, height;
    } cases[] = {
        {https + "/blobs/friend.png", Picture::kMade, 5, 4},
        {http + "/blobs/friend.png", Picture::kMade, 5, 4},
        {https + "/blobs/notes.txt", Picture::kNotAPicture, 0, 0},
        {https + "/blobs/missing.png", Picture::kNotAPicture, 0, 0},
    };
    // The callbacks run in later pumps, so their results go into vectors that outlive the loop
    // below.
    std::vector<Picture> got(std::size(cases));
    std::vector<bool> arrived(std::size(cases), false);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // `i` is captured by value because the loop has moved on when the picture arrives. By
        // reference, the results would go to the wrong place.
        ASSERT_TRUE(fetcher.Fetch(cases[i].url, [&, i](const Picture& p) {
            got[i] = p;
            arrived[i] = true;
        })) << cases[i].url;
    }
    // Nothing is handed over inside Fetch: the pictures come with the pumps.
    for (bool a : arrived) EXPECT_FALSE(a);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // All four loads run together and may end in any order. The loop leaves after 20 seconds, and
    // the checks below then name those that did not arrive.
    while (fetcher.Pending() > 0 && std::chrono::steady_clock::now() < until) {
        loader.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // A text file and a missing one still call back, with a refused picture, so whoever waits
        // for a picture hears of a failure too.
        EXPECT_TRUE(arrived[i]) << cases[i].url;
        EXPECT_EQ(got[i].outcome, cases[i].outcome) << cases[i].url;
        EXPECT_EQ(got[i].width, cases[i].width) << cases[i].url;
        EXPECT_EQ(got[i].height, cases[i].height) << cases[i].url;
        if (cases[i].outcome == Picture::kMade) {
            EXPECT_EQ(got[i].rgba.at(0), 77) << cases[i].url;
        }
    }
    EXPECT_TRUE(server.stop()) << server.lastError();
}

}  // namespace
}  // namespace ovlive2_test
