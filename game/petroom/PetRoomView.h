#pragma once
// CPetRoomView: what the pet screen draws behind its windows. The room
// background of the pet building's upgrade level (looping, centred, its
// marker 0 the pet's place), the 3D pet of the scene object in its own render
// layer, the pet's wish bubble (a food's or toy's icon, maybe crossed out,
// shown for three to four game seconds) and the pet tutorial's arrow. It has
// no touch handling: the pet main window draws it in passes (0 the room, the
// pet and the bubble; 1 and 2 the arrow over the main window or over the
// food and toy windows), taps the bubble and strokes the pet through it.

#include <cstdint>
#include <map>
#include <memory>

#include "game/minigames/scene/SpriteScene.h"
#include "master_libs/Kesto/core/Rect.h"

namespace kesto::Pellis {
class Sprite;
}

namespace game {

class CPetItem;
class CPetSceneObject;
class IPetRoomScreen;
class SpritePlayer;
struct Session;

class CPetRoomView : public SpriteScene {
public:
    static constexpr const char* kUiSprite = "pets/pets_ui.bsprite";
    static constexpr int kBubbleAnim = 0;
    static constexpr int kCrossAnim = 1;
    static constexpr int kSpecialBubbleAnim = 6;
    // The wide-screen background is this much larger than the UI scale.
    static constexpr float kWideBackground = 1.109375f;
    static constexpr int kWishFood = 1;
    static constexpr int kWishToy = 2;
    // Whole game seconds the bubble stays past the one it appeared in.
    static constexpr std::uint32_t kWishSeconds = 3;

    // Builds the room, loads the pet's model and starts its idle action.
    CPetRoomView(IPetRoomScreen& owner, Session& session);
    ~CPetRoomView() override;

    void Update(int ms) override;
    // Pass 0: room, pet layer, bubble; pass 1 or 2: the arrow of that pass.
    void Render(int pass);
    void Draw() override { Render(0); }

    CPetSceneObject& GetSceneObject() const { return *m_sceneObject; }
    // Shows the bubble with the item's icon (its kind kept), or without an
    // item with one the pet wants (nothing shown when it can want nothing).
    void ShowWish(const CPetItem* item, bool crossed);
    // The bubble went: no icon.
    void ClearWishIcon() { m_wishIcon = nullptr; }
    // While the bubble shows: the toy or the food window, by the wish's kind.
    void OpenWishWindow();
    void SetArrow(int animation, float x, float y, int pass);

    // The bubble's tap rectangle in pixels (left, top, right, bottom).
    const kesto::core::Rectf& GetBubbleRect() const { return m_bubbleRect; }
    SpritePlayer* GetWishIcon() const { return m_wishIcon; }
    bool IsWishCrossed() const { return m_wishCrossed; }
    int GetWishKind() const { return m_wishKind; }
    std::uint32_t GetWishShownAt() const { return m_wishShownAt; }
    SpritePlayer& GetBubble() const { return *m_bubble; }
    float GetPetX() const { return m_petX; }
    float GetPetY() const { return m_petY; }
    int GetArrowAnim() const { return m_arrowAnim; }
    float GetArrowX() const { return m_arrowX; }
    float GetArrowY() const { return m_arrowY; }
    // The looping icon player of an item, made on first use and kept.
    SpritePlayer* IconOf(const CPetItem& item);

private:
    void LayoutWish();
    void PlaceWishIcon();
    // The wanted item of ShowWish without an item; null for none.
    const CPetItem* ChooseWish();

    IPetRoomScreen& m_owner;
    Session& m_session;
    kesto::Pellis::Sprite* m_roomSprite = nullptr;  // grabbed
    SpritePlayer* m_wishIcon = nullptr;             // one of m_icons
    std::map<const CPetItem*, std::unique_ptr<SpritePlayer>> m_icons;
    std::unique_ptr<SpritePlayer> m_bubble;
    std::unique_ptr<SpritePlayer> m_cross;
    kesto::core::Rectf m_bubbleRect{0.0f, 0.0f, 0.0f, 0.0f};
    float m_bubbleWidth = 0.0f;
    float m_bubbleHeight = 0.0f;
    std::unique_ptr<CPetSceneObject> m_sceneObject;
    bool m_wishCrossed = false;
    std::uint32_t m_wishShownAt = 0;
    int m_wishKind = 0;
    int m_arrowAnim = -1;
    int m_arrowPass = 1;
    float m_arrowX = 0.0f;
    float m_arrowY = 0.0f;
    float m_petX = 0.0f;
    float m_petY = 0.0f;
};

}  // namespace game
