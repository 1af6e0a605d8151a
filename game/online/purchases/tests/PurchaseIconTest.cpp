// The purchase manager's pack icons on a GL ES 2.0 driver: a downloaded
// picture becomes the texture the shop's entry draws in place of the pack
// sprite's own art, and a picture over the image loader's side cap gets no
// texture (the entry keeps its sprite).

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/online/purchases/tests/PurchaseTestSupport.h"
#include "platform/host/PhotoAlbum.h"
#include "renderer/Texture.h"

namespace {

// A pack with the icon `icon`.
std::string CatalogueWithIcon(const std::string& icon) {
    return R"({"items":[{"entry_id":"a","item":"rubies","name":"Pack a","description":"d","quantity":10,)"
           R"("icon":")" +
           icon +
           R"(","locale":"store=a","billing_methods":[{"type":"ios","name":"ios","currency":"USD",)"
           R"("currency_symbol":"$","price":0.99,"display_price":"$0.99"}]}]})";
}

// A complete one-bit grey PNG of `side` x `side` pixels, all white: small
// as a file at any size (rows of like bytes deflate to almost nothing).
std::string WhitePng(std::uint32_t side) {
    std::string png = "\x89PNG\r\n\x1a\n";
    const auto chunk = [&png](const char* type, const std::string& data) {
        for (int shift : {24, 16, 8, 0}) png.push_back(static_cast<char>((data.size() >> shift) & 0xFF));
        const std::string body = std::string(type, 4) + data;
        png += body;
        const uLong check =
            crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
        for (int shift : {24, 16, 8, 0}) png.push_back(static_cast<char>((check >> shift) & 0xFF));
    };
    std::string header;
    for (std::uint32_t v : {side, side})
        for (int shift : {24, 16, 8, 0}) header.push_back(static_cast<char>((v >> shift) & 0xFF));
    header += std::string("\x01\0\0\0\0", 5);  // depth 1, grey, no interlace
    chunk("IHDR", header);
    // Each row: filter 0, then side / 8 bytes (rounded up) of set bits.
    std::vector<Bytef> row(1 + (side + 7) / 8, 0xFF);
    row[0] = 0;
    z_stream zip{};
    EXPECT_EQ(deflateInit(&zip, Z_BEST_SPEED), Z_OK);
    std::string data;
    std::vector<Bytef> out(1 << 16);
    for (std::uint32_t y = 0; y <= side; ++y) {
        const bool last = y == side;
        zip.next_in = const_cast<Bytef*>(row.data());
        zip.avail_in = last ? 0 : static_cast<uInt>(row.size());
        do {
            zip.next_out = out.data();
            zip.avail_out = static_cast<uInt>(out.size());
            deflate(&zip, last ? Z_FINISH : Z_NO_FLUSH);
            data.append(reinterpret_cast<const char*>(out.data()), out.size() - zip.avail_out);
        } while (zip.avail_out == 0);
    }
    deflateEnd(&zip);
    chunk("IDAT", data);
    chunk("IEND", "");
    return png;
}

class PurchaseIconTest : public gametest::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // The pack sprite every entry shows, as the data build draws it.
        gametest::PutDrawnSprite(*m_files, std::string(LARK_SPRITE_DIR) + "/iap_pack_shop.json",
                                 "IAP_pack_shop");
    }

    // The only entry of a catalogue whose icon the online services answer
    // with `bytes`, published and drawn over the whole frame.
    std::vector<unsigned char> PublishAndDraw(purchase_test::Rig& rig, const std::string& bytes,
                                              const std::string& shot) {
        rig.online.SetAsset("a.png", bytes);
        rig.store.SetCatalogue(CatalogueWithIcon("a.png"));
        rig.Start();
        EXPECT_TRUE(rig.UntilPublished());
        if (rig.marketEntries.size() != 1) {
            ADD_FAILURE() << rig.marketEntries.size() << " entries";
            return {};
        }
        CMarketElement& entry = *rig.marketEntries[0];
        // As the market loads its entries.
        entry.Load();
        return DrawAndKeepFrame([&entry] { entry.Draw(0, 0, kSize, kSize, false, 0xFFFFFFFF); },
                                std::string(LARK_ICON_SHOT_DIR) + "/" + shot);
    }
};

TEST_F(PurchaseIconTest, ADownloadedIconIsTheTextureTheEntryDraws) {
    purchase_test::Rig rig;
    // 24 x 24 red, made a 32 x 32 square by the loader.
    const std::vector<std::uint8_t> png = app::EncodePng(platform::RgbaImage(24, 24, 0xE02020FF));
    ASSERT_FALSE(png.empty());
    const std::vector<unsigned char> frame =
        PublishAndDraw(rig, std::string(png.begin(), png.end()), "purchase-icon-drawn.png");
    ASSERT_FALSE(frame.empty());
    kesto::video::Texture* texture = rig.marketEntries[0]->GetIconTexture();
    ASSERT_NE(texture, nullptr) << "the downloaded picture made no texture";
    EXPECT_EQ(texture->GetSize()[0], 32u);
    EXPECT_EQ(texture->GetSize()[1], 32u);
    EXPECT_TRUE(FrameShows(frame, kSize / 2, kSize / 2, 0xE0, 0x20, 0x20)) << "the icon's red is not drawn";
    EXPECT_FALSE(FrameShows(frame, kSize / 2, kSize / 2, 0x7A, 0x2C, 0x5E)) << "the pack sprite's own art";
}

// The same picture at a side the loader takes and at 20,000 pixels a side.
TEST_F(PurchaseIconTest, AnIconOfTwentyThousandPixelsASideIsRefusedAndTheSpriteStands) {
    const struct {
        std::uint32_t side;
        bool drawn;
    } cases[] = {{16, true}, {20000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        purchase_test::Rig rig;
        const std::string png = WhitePng(c.side);
        ASSERT_LT(png.size(), game::InAppPurchaseMgr::kMaxIconBytes) << "within the download's cap";
        const std::vector<unsigned char> frame =
            PublishAndDraw(rig, png, "purchase-icon-" + std::to_string(c.side) + ".png");
        ASSERT_FALSE(frame.empty());
        EXPECT_EQ(rig.marketEntries[0]->GetIconTexture() != nullptr, c.drawn);
        // The icon's white, or the pack sprite's own art standing in.
        EXPECT_EQ(FrameShows(frame, kSize / 2, kSize / 2, 0xFF, 0xFF, 0xFF), c.drawn);
        EXPECT_EQ(FrameShows(frame, kSize / 2, kSize / 2, 0x7A, 0x2C, 0x5E), !c.drawn);
    }
}

}  // namespace
