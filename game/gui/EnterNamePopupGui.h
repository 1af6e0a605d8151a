#pragma once
// CEnterNamePopupGui: the name popup of layout 9, one class for the town's
// name and a new pet's (the differences are its look, below). The device
// keyboard types into it from outside the screen while the popup draws the
// text itself: a title, a label, the name (the look's default name until
// something is typed) and an OK button. A keystroke that would make the
// name wider than the field (element 12), measured in the name's font, is
// undone whole, so a multibyte character at the edge is never split.
// Closing the keyboard (its return key) confirms, except when a pause hid
// it: then it comes back. Confirming hides the popup and hands on the
// default name while it applies, else the typed text; checking it is the
// caller's job. Typed text is never logged. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "game/gui/Gui.h"

namespace game {

class CTutorialParticle;
struct Session;

// What tells the two name popups apart.
struct NameEntryLook {
    const char* titleKey = "";
    const char* labelKey = "";
    // Translated; shown and handed on while nothing is typed.
    std::string defaultName;
    bool opaque = true;
    int order = 3;
    // An initial name equal to the default name starts the field empty.
    bool initialMayBeDefault = false;
    // A sparkle rings the name field while the initial name is empty.
    bool sparkle = false;
};

class CEnterNamePopupGui : public CGui {
public:
    static constexpr int kLayout = 9;
    // Layout elements.
    static constexpr int kOkCaption = 8, kNameText = 9, kTitle = 10, kDescription = 11, kNameWidth = 12,
                         kNameZone = 13, kConfirmZone = 14, kOkZone = 15;

    using EnteredCallback = std::function<void(const std::string&)>;

    // The town's: "STR_POPUP_DEFAULT_NAME" as its default, opaque, order 3,
    // the sparkle for an empty initial name.
    static NameEntryLook TownNameLook();
    // A pet's: the kind's default name (translated), not opaque, order 4.
    static NameEntryLook PetNameLook(std::string kindName);
    // A new pet's popup that the window stack deletes once it is dismissed;
    // the caller adds it to the stack.
    static CEnterNamePopupGui* MakePetNamePopup(Session& session, const std::string& proposedName,
                                                std::string kindName, EnteredCallback onConfirm);

    // `session` (its keyboard, screen and sparkle) outlives the popup.
    CEnterNamePopupGui(Session& session, NameEntryLook look, const std::string& initialName,
                       EnteredCallback onEntered, std::function<void()> onCancel);
    // Cancels every touch the window stack holds.
    ~CEnterNamePopupGui() override;

    const std::string& GetText() const { return m_name; }
    bool UsesDefaultName() const { return m_useDefaultName; }
    bool IsKeyboardShown() const { return m_keyboardShown; }
    float GetMaxTextWidth() const { return m_maxTextWidth; }
    CTutorialParticle* GetSparkle() const { return m_sparkle.get(); }
    // Empties the field (a rejected name).
    void ClearText();

    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;
    // Keys go no further; the back key does nothing here.
    bool OnKeyRelease(int key) override;

private:
    void OpenKeyboard();
    bool IsTooWide(const std::string& text) const;
    void Confirm();

    Session& m_session;
    NameEntryLook m_look;
    EnteredCallback m_onNameEntered;
    std::function<void()> m_onCancel;
    bool m_keyboardShown = false;
    // The keyboard was up since the popup was shown: its closing confirms.
    bool m_hadKeyboard = false;
    std::string m_name;
    std::string m_lastName;
    float m_maxTextWidth = 0.0f;
    bool m_useDefaultName = true;
    std::unique_ptr<CTutorialParticle> m_sparkle;
};

}  // namespace game
