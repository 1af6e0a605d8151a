#pragma once
// CPortraitPopupGui: the speech-bubble popup in which a town character talks
// to the player: a random citizen portrait, a title, a text and one or two
// buttons (in one variant a share button), on layout 17; modal, opaque,
// blocking the map, order 5. It plays a bubble sound and the character's
// voice line when added. Its texts come translated. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "game/gui/Gui.h"

namespace game {

class GUIAnimatedSprite;
class IShareBubble;
struct Session;

class CPortraitPopupGui : public CGui {
public:
    using Callback = std::function<void()>;

    static constexpr int kLayout = 17;
    static constexpr int kOrder = 5;
    // Types.
    static constexpr int kOkCancel = 0, kShareCancel = 1, kOkOnly = 2;
    // Layout elements.
    static constexpr int kText = 9, kTitle = 10, kFirstCaption = 11, kSecondCaption = 12, kSingleCaption = 13,
                         kOkZone = 15, kShareZone = 16, kCancelZone = 17, kSingleOkZone = 18, kPortrait = 19;
    static constexpr const char* kOpenSound = "sfx_bubble_opens.mpc";
    static constexpr const char* kDefaultVoice = "vfx_female_quest_proposal_5.mpc";

    // The voice is the one `session`'s quest givers give the portrait shown.
    CPortraitPopupGui(const Session& session, int type, Callback ok, Callback cancel, std::string title,
                      std::string text, std::string firstCaption, std::string secondCaption);
    // Takes the share bubble off the stack.
    ~CPortraitPopupGui() override;

    // Plays the bubble sound and the voice; the base's show is not run.
    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderBackground() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;
    // Takes every key release; key 4 acts as OK (type 2) or cancel.
    bool OnKeyRelease(int key) override;
    // After a share: closes and runs the OK callback.
    void OnShared();

    int GetType() const { return m_type; }
    const std::string& GetTitle() const { return m_title; }
    const std::string& GetText() const { return m_text; }
    const std::string& GetVoice() const { return m_voice; }
    GUIAnimatedSprite& GetPortrait() { return *m_portrait; }
    IShareBubble* GetShareBubble() const { return m_shareBubble.get(); }

private:
    void SetUpButtons();
    void TakeShareBubbleOff();

    Callback m_ok;
    Callback m_cancel;
    std::unique_ptr<GUIAnimatedSprite> m_portrait;
    std::string m_title;
    std::string m_text;
    std::string m_firstCaption;
    std::string m_secondCaption;
    int m_type;
    std::unique_ptr<IShareBubble> m_shareBubble;
    std::string m_voice;
};

}  // namespace game
