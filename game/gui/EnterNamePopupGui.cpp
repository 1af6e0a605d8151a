/*
 * Collects a name through the device keyboard, draws it in the popup and hands the result to a
 * callback. Update does the main work: it follows the keyboard's state, copies its text, undoes
 * growth that no longer fits and turns a closed keyboard into Confirm. m_lastName holds the last
 * accepted text to fall back on, and m_useDefaultName makes the look's default name stand in until
 * something is typed. Show and OnClose open and hide the keyboard, so a popup can be shown again
 * after a rejected name.
 */
#include "game/gui/EnterNamePopupGui.h"

#include <utility>

#include "game/contracts/FontText.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/Keyboard.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/TutorialParticle.h"

namespace game {

namespace {

namespace w = layout_word;

// The device's own text field stands below the screen: the popup draws the text.
constexpr float kKeyboardFieldSize = 10.0f;
constexpr int kPetOrder = 4;

}  // namespace

NameEntryLook CEnterNamePopupGui::TownNameLook() {
    NameEntryLook look;
    look.titleKey = "STR_TUTFPP_NEW_WORLD";
    look.labelKey = "STR_TUTFPP_DESC_WORLD";
    look.defaultName = GetTextOrKey("STR_POPUP_DEFAULT_NAME");
    look.sparkle = true;
    return look;
}

// kindName becomes the default name, so confirming an untouched popup hands on the kind's own
// name.
NameEntryLook CEnterNamePopupGui::PetNameLook(std::string kindName) {
    NameEntryLook look;
    look.titleKey = "STR_NEW_PET_TITLE";
    look.labelKey = "STR_NEW_PET_NAME";
    look.defaultName = std::move(kindName);
    look.opaque = false;
    look.order = kPetOrder;
    look.initialMayBeDefault = true;
    return look;
}

CEnterNamePopupGui* CEnterNamePopupGui::MakePetNamePopup(Session& session, const std::string& proposedName,
                                                         std::string kindName, EnteredCallback onConfirm) {
    auto* popup = new CEnterNamePopupGui(session, PetNameLook(std::move(kindName)), proposedName,
                                         std::move(onConfirm), {});
    // Nobody keeps a dismissed pet name popup: the stack deletes it when it leaves.
    popup->SetOwnership(WindowOwnership::kStack);
    return popup;
}

// The base class reads look.opaque and look.order before m_look takes the look over, as bases are
// initialised before members.
CEnterNamePopupGui::CEnterNamePopupGui(Session& session, NameEntryLook look, const std::string& initialName,
                                       EnteredCallback onEntered, std::function<void()> onCancel)
    : CGui(kLayout, true, look.opaque, true, look.order),
      m_session(session),
      m_look(std::move(look)),
      m_onNameEntered(std::move(onEntered)),
      m_onCancel(std::move(onCancel)) {
    if (const GUILayout* layout = GetLayout()) {
        const int type = layout->GetType(kNameWidth);
        if (layout->IsElement(kNameWidth) && type != kLayoutSprite && type != kLayoutNested)
            m_maxTextWidth =
                static_cast<float>(layout->GetWord(kNameWidth, w::kBoxWidth)) * layout->GetScale();
    }
    // With a pet look whose default is "Cat", a proposed "Cat" leaves m_name empty and the default
    // in force, so typing starts from an empty field. With the town look the same match counts as
    // a typed name and stays editable.
    const bool isDefault =
        initialName.empty() || (m_look.initialMayBeDefault && initialName == m_look.defaultName);
    if (!isDefault) {
        m_name = initialName;
        // Set together with m_name, so the first Update sees no change in length and does not
        // measure the initial name.
        m_lastName = initialName;
    }
    m_useDefaultName = isDefault;
    // Tests the initial name itself, not isDefault: a name that merely equals the default gets no
    // sparkle.
    if (initialName.empty() && m_look.sparkle) {
        m_sparkle = std::make_unique<CTutorialParticle>(m_session.screenParticleFactory);
        m_sparkle->SetActive(true);
    }
}

CEnterNamePopupGui::~CEnterNamePopupGui() {
    if (GUIStack::HasInstance()) GUIStack::GetInstance()->CancelActiveTouches();
}

// Clears the popup's copy, not the keyboard's. Show passes the empty text on; an Update before
// that would read the old text back.
void CEnterNamePopupGui::ClearText() {
    m_name.clear();
}

void CEnterNamePopupGui::OpenKeyboard() {
    m_session.keyboard.Show(0.0f, m_session.gameHost.GetScreenHeight(), kKeyboardFieldSize,
                            kKeyboardFieldSize);
}

void CEnterNamePopupGui::Show() {
    // Reset at each showing, or a keyboard that has not come up yet would pass for one just closed
    // and confirm at once.
    m_hadKeyboard = false;
    GUILayout* layout = GetLayout();
    if (layout != nullptr) layout->SetElementEnabled(kOkZone, 1);
    CGui::Show();
    if (!m_keyboardShown) {
        OpenKeyboard();
        m_keyboardShown = true;
    }
    m_session.keyboard.SetText(m_name);
    if (m_sparkle != nullptr && layout != nullptr) m_sparkle->FitToElement(*layout, kNameText);
}

// Clearing m_keyboardShown lets the next Show open the keyboard again.
void CEnterNamePopupGui::OnClose() {
    CGui::OnClose();
    m_session.keyboard.Hide();
    m_keyboardShown = false;
}

bool CEnterNamePopupGui::IsTooWide(const std::string& text) const {
    const GUILayout* layout = GetLayout();
    const std::string font =
        GUILayout::GetFontName(layout != nullptr ? layout->GetWord(kNameText, w::kTextFont) : 0);
    return GUILayout::GetFonts().GetStringWidthScaled(font, text, static_cast<int>(text.size()), 1.0f) >
           m_maxTextWidth;
}

void CEnterNamePopupGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    IKeyboard& keyboard = m_session.keyboard;
    if (m_keyboardShown && !keyboard.IsActive()) {
        m_keyboardShown = false;
    } else if (!m_keyboardShown && keyboard.IsActive()) {
        // The text must go back before GetText below, or a keyboard that has just returned with an
        // empty field would wipe the name.
        keyboard.SetText(m_name);
        m_keyboardShown = true;
    }
    if (keyboard.IsActive()) m_hadKeyboard = true;
    m_name = keyboard.GetText();
    // Changes are noticed by length in bytes. Only growth is measured, so deleting is accepted
    // even while the name is still too wide. If "Ann" fits and "Anna" does not, the keyboard is
    // set back to "Ann" and m_name follows.
    if (m_name.size() != m_lastName.size()) {
        if (GUILayout* layout = GetLayout())
            layout->SetElementEnabled(kOkZone, !m_name.empty() || m_useDefaultName ? 1 : 0);
        if (m_name.size() > m_lastName.size() && IsTooWide(m_name)) {
            // The keystroke is refused whole.
            keyboard.SetText(m_lastName);
            m_name = m_lastName;
        } else {
            m_lastName = m_name;
        }
    }
    // The default does not come back once something is typed: deleting it all then leaves the
    // field empty and disables OK.
    if (m_useDefaultName && !m_name.empty()) m_useDefaultName = false;
    if (m_sparkle != nullptr) m_sparkle->Update(elapsedMs);
    // The reshow request is taken first, so a keyboard hidden by a pause does not confirm. Confirm
    // requests the hide, and the IsHideRequested test then keeps later updates from calling the
    // callback again.
    if (!keyboard.IsActive()) {
        if (keyboard.TakeReshowRequest()) {
            OpenKeyboard();
        } else if (m_hadKeyboard && !IsHideRequested()) {
            // The return key, or any other way of closing the keyboard,
            // confirms; without a device keyboard the field waits for OK.
            Confirm();
        }
    }
}

void CEnterNamePopupGui::Confirm() {
    Hide();
    if (m_onNameEntered) m_onNameEntered(m_useDefaultName ? m_look.defaultName : m_name);
}

void CEnterNamePopupGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const auto draw = [layout](const std::string& text, int element) {
        layout->DrawText(text, element, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    };
    draw(GetTextOrKey("STR_BUT_OK"), kOkCaption);
    draw(GetTextOrKey(m_look.titleKey), kTitle);
    draw(GetTextOrKey(m_look.labelKey), kDescription);
    draw(m_useDefaultName ? m_look.defaultName : m_name, kNameText);
    if (m_sparkle != nullptr)
        m_sparkle->Render(m_sparkle->GetCentreX(), m_sparkle->GetCentreY(), m_sparkle->GetRadiusX(),
                          m_sparkle->GetRadiusY());
}

// Two zones of the layout confirm. The name zone reopens the keyboard only when it is down.
void CEnterNamePopupGui::OnButtonClicked(int element) {
    if (element == kConfirmZone || element == kOkZone) {
        Confirm();
    } else if (element == kNameZone && !m_keyboardShown) {
        OpenKeyboard();
        m_keyboardShown = true;
    }
}

bool CEnterNamePopupGui::OnKeyRelease(int) {
    return true;
}

}  // namespace game
