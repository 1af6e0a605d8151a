// A store purchase in a headless run of the program against a larkserver
// the test starts: the online client, the purchase manager over the
// simulated device store (signing with the server's store key, its product
// table in the user folder) and the server as the purchase partner. Once
// the town shows and the store's packs are known, the shop opens on the
// rubies tab; a scripted tap buys the first pack; the server verifies the
// receipt, the game credits the pack once, saves and the store finishes
// the purchase. The rubies saved (larktool save dump) are the start plus
// the pack's quantity. Its own binary: one program run per process.

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "game/application/Game.h"
#include "game/contracts/Session.h"
#include "game/gui/GUIStack.h"
#include "game/gui/NativePopupMgr.h"
#include "game/market/MarketElement.h"
#include "game/player/GameConfig.h"
#include "game/player/MarketCategories.h"
#include "game/player/Player.h"
#include "game/states/GS_BuyElementState.h"
#include "game/states/NewMarketGui2.h"
#include "larkhollow/OnlineLayer.h"
#include "larkhollow/ProgramPurchases.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/OnlineLayerRun.h"
#include "larkhollow/tests/SavedDump.h"
#include "larkhollow/tests/Screenshot.h"
#include "lib/ovsociallib/src/SocialLibrary.h"
#include "lib/zephra/source/DeviceStores.h"
#include "lib/zephra/source/OrvelleID.h"
#include "lib/zephra/source/Zephra.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "server/testing/ServerFixture.h"
#include "webtools/OvWebTools.h"

namespace {

constexpr int kOpenFrame = 460;
constexpr int kTapFrame = 520;
constexpr int kFrames = 600;

// The game: starts the online client once its configuration names the
// client, holds its frames (real time passes for the network) until the
// store's packs are known, opens the rubies tab, and after the scripted tap
// holds them again until the purchase has ended.
class PurchasingGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        if (!clientStarted) {
            if (const CGameConfig* config = CGameConfig::GetInstance();
                config != nullptr && !config->clientId.empty()) {
                // The pack's icon, on the server under the game's client.
                if (server != nullptr) iconPut = server->putAsset(config->clientId, "ruby_handful.png", icon);
                zephra::Zephra::GetInstance()->Initialize(config->clientId, 1, nullptr, nullptr);
                clientStarted = true;
            }
        }
        if (larktest::ShownTown(GetCurrentState()) == nullptr && !opened) return;
        game::IPurchaseProducts& store = GetSession().purchaseProducts;
        if (frames == kOpenFrame - 1) {
            HoldUntil([&store] { return store.HasStoreItems() && !store.IsStoreBusy(); });
            if (CPlayer* player = CPlayer::GetInstance()) {
                player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
                rubiesBefore = player->GetMoney(CPlayer::MONEY_RUBIES);
            }
        }
        if (!opened && frames >= kOpenFrame)
            opened = game::OpenBuyState(*this, 0, kSubcategoryRubyPacks, 0,
                                        game::GS_BuyElementState::kShopOrigin, 0, false);
        auto* shop = dynamic_cast<game::CNewMarketGui2*>(game::GUIStack::GetInstance()->FindGuiByLayout(35));
        if (shop != nullptr && frames < kTapFrame) {
            rows = shop->GetRowCount();
            if (shop->GetCellEntry(0) != nullptr) {
                firstCell = shop->GetCellCentre(0);
                iconShown = shop->GetCellEntry(0)->GetIconTexture() != nullptr;
                packSprite = shop->GetCellEntry(0)->GetIconSprite() != nullptr;
                game::StoreProduct product;
                if (store.FindStoreProduct(shop->GetCellEntry(0)->GetTemplateId(), product))
                    shownPack = product.title;
            }
        }
        if (frames == kTapFrame + 2) {
            started = store.IsPurchaseInProgress();
            HoldUntil([&store] { return !store.IsPurchaseInProgress(); });
            if (CPlayer* player = CPlayer::GetInstance())
                rubiesAfter = player->GetMoney(CPlayer::MONEY_RUBIES);
        }
        if (frames > kTapFrame + 2 && alert.empty()) {
            const game::NativePopupMgr* alerts = game::NativePopupMgr::GetInstance();
            if (alerts != nullptr && !alerts->GetQueue().empty()) {
                const game::PopupQueueEntry& shown = alerts->GetQueue().front();
                alert = shown.message;
                alertButtons = shown.cancelCaption + "|" + (shown.hasOkCaption ? "ok" : "");
            }
        }
    }
    // Real time for the network: the frames wait (20 s at most).
    void HoldUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (layer != nullptr) layer->UpdatePurchases();
        }
    }
    static inline game::sns::OnlineServices* layer = nullptr;
    static inline larkserver_test::ServerFixture* server = nullptr;
    static inline std::string icon;
    static inline bool iconPut = false;
    static inline bool iconShown = false;
    static inline bool packSprite = false;
    static inline int frames = 0;
    static inline bool clientStarted = false;
    static inline bool opened = false;
    static inline bool started = false;
    static inline int rows = -1;
    static inline int rubiesBefore = -1;
    static inline int rubiesAfter = -1;
    static inline std::string shownPack;
    static inline std::string alert;
    static inline std::string alertButtons;
    static inline kesto::core::TVector2D<float> firstCell{-1.0f, -1.0f};
};

TEST(PurchaseRun, ARubiesPackBoughtInTheShopIsCreditedOnce) {
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    ovwebtools::SetCAFile(server.caFile());
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    larktest::TellStory(user, larktest::kRunStartMs);
    std::filesystem::create_directories(user + "/documents");
    // The simulated store sells the shipped catalogue's pack.
    std::ofstream(user + "/documents/" + app::ProgramPurchases::kProductsFile)
        << R"({"products":[{"id":"ruby_handful","title":"Ruby Handful","description":"10 rubies",)"
           R"("price":0.99,"currency_code":"USD","currency_symbol":"$","locale":"en_US",)"
           R"("formatted_price":"$0.99"}]})";
    PurchasingGame::server = &server;
    std::ifstream picture(std::string(LARK_DATA_DIR) + "/camera_still.png", std::ios::binary);
    PurchasingGame::icon.assign(std::istreambuf_iterator<char>(picture), std::istreambuf_iterator<char>());
    ASSERT_FALSE(PurchasingGame::icon.empty());
    const std::string script = dir / "input.txt";
    std::unique_ptr<sociallib::ClientSocialLibrary> social;
    std::unique_ptr<app::ProgramOnlineLayer> layer;
    std::unique_ptr<app::ProgramPurchases> purchases;
    const std::string storeKey = server.storeKeyFile();
    // The first cell of the rubies tab (data/gui/level36.json's list, one row).
    std::ofstream(script) << kTapFrame << " down 1 290 170\n" << kTapFrame + 1 << " up 1 290 170\n";
    const int code = larktest::RunScripted(
        kFrames, 8, std::string(LARK_SHOT_DIR) + "/purchase-run.png", user, LARK_DATA_DIR, script, [&] {
            zephra::SetDeviceStoreFolder(user + "/documents/");
            zephra::ClientSettings settings;
            settings.serverAddress = server.servicesUrl();
            settings.identity = std::make_shared<zephra::StoredDeviceIdentity>();
            settings.documentsFolder = user + "/documents/";
            zephra::Zephra::SetInstanceSettings(std::move(settings));
            zephra::Zephra* client = zephra::Zephra::GetInstance();
            auto made = std::make_unique<PurchasingGame>();
            Game::Services services;
            larktest::AddOnlineLayer(*made, services, social, layer);
            purchases = std::make_unique<app::ProgramPurchases>(
                server.servicesUrl(), storeKey, client, [] { return std::string("install-1"); }, "BRMR");
            purchases->AddTo(layer->Online());
            PurchasingGame::layer = &layer->Online();
            return larktest::WithServices(std::move(made), services);
        });
    layer->Online().DestroyPurchaseManager();
    zephra::Zephra::DestroyInstance();
    layer.reset();
    purchases.reset();
    social.reset();
    ovwebtools::SetCAFile("");
    ASSERT_EQ(code, 0);

    ASSERT_TRUE(PurchasingGame::opened) << "the town never showed";
    EXPECT_EQ(PurchasingGame::shownPack, "Ruby Handful") << "the store's pack in the tab";
    EXPECT_EQ(PurchasingGame::rows, 1);
    EXPECT_TRUE(PurchasingGame::iconPut);
    EXPECT_TRUE(PurchasingGame::packSprite) << "the pack's sprite";
    EXPECT_TRUE(PurchasingGame::iconShown) << "the icon downloaded into the cache and loaded";
    EXPECT_TRUE(std::filesystem::is_regular_file(user + "/caches/ruby_handful.png"));
    // The shot: the pack's cell (the list's first, top left) shows the
    // icon, a square of its own colour inside the cell, under the alert's shade.
    const larktest::Shot shot(std::string(LARK_SHOT_DIR) + "/purchase-run.png");
    ASSERT_TRUE(shot.Valid());
    const larktest::Colour iconColour = shot.At(290, 120);
    EXPECT_FALSE(shot.Near(190, 120, iconColour, 8)) << "the icon's colour is the cell's";
    EXPECT_GT(shot.Count(240, 80, 340, 165, iconColour, 8), 4000) << "no icon in the pack's cell";
    EXPECT_GT(PurchasingGame::firstCell.x, 160.0f);
    EXPECT_TRUE(PurchasingGame::started)
        << "the tap started no purchase (cell at " << PurchasingGame::firstCell.x << ", "
        << PurchasingGame::firstCell.y << ")";
    ASSERT_GE(PurchasingGame::rubiesBefore, 0);
    EXPECT_EQ(PurchasingGame::rubiesAfter, PurchasingGame::rubiesBefore + 10);
    EXPECT_EQ(PurchasingGame::alert, "You bought Ruby Handful. Thank you!");
    EXPECT_EQ(PurchasingGame::alertButtons, "OK|") << "one button";

    // What the save holds: the pack credited once, the purchase recorded.
    const Json::Value saved = larktest::DumpSaved(dir, "save", user + "/documents/gameplayer");
    EXPECT_EQ(saved["player"]["fields"]["Rubies"].asInt(), PurchasingGame::rubiesBefore + 10)
        << saved.toStyledString();
    Json::Value reports;
    ASSERT_TRUE(server.control("GET", "/partners/reports", Json::Value(), &reports));
    EXPECT_EQ(reports["accepted"].size(), 1u) << reports.toStyledString();
    EXPECT_TRUE(server.stop()) << server.errorOutput();
}

}  // namespace
