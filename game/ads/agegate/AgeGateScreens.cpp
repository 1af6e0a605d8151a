/*
 * Runs the age-gate screens as heap-held objects in a vector, bottom to top, driven by presses,
 * typing and a clock passed in. Opening, closing and keyboard moves are queued as tweens that
 * Advance writes into a screen's own numbers; a finished tween may start the overlay or mark the
 * screen gone. Steps chain through Post: a notice that has left asks for the age screen, and an
 * accepted address asks for a result. The screens share one limitation flag and one keyboard
 * state, so the order of Present, Close, SetLimitation and KeyboardWill calls matters.
 */
#include "game/ads/agegate/AgeGateScreens.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "game/ads/agegate/AgeGate.h"

namespace game::ads {

namespace {

// Holds text keys, which ShowResult turns into texts. A row's place is its variant less one, so
// variant 3 reads the third row and reordering rows changes what a variant says.
struct ResultTexts {
    const char* title;
    const char* body;
};
// Variants 1 to 6.
const ResultTexts kResults[] = {
    {"STR_POP_LEVEL_UP_HEADER", "STR_COPPA_PASSED_ATSTART"},
    {"STR_POP_LEVEL_UP_HEADER", "STR_COPPA_BIRTHDAY_OVER13_LATER_NEW"},
    {"STR_COPPA_YOUR_BIRTHDAY_TITLE", "STR_COPPA_UNDER13_LOCKED_COMPLETE"},
    {"STR_COPPA_YOUR_BIRTHDAY_TITLE", "STR_COPPA_YOUR_BIRTHDAY_BODY_HELP"},
    {"STR_COPPA_EMAIL_TITLE", "STR_COPPA_EMAIL_SENT_NOTIFICATION"},
    {"STR_POP_LEVEL_UP_HEADER", "STR_COPPA_PARENT_CONFIRMED_MESSAGE"},
};

// Variants with the darkened background, whose flag the screen keeps.
bool Darkens(int variant) {
    // 4 and 6 are left out: they open and close without touching the limitation flag, so it stays
    // as they found it.
    return variant == 1 || variant == 2 || variant == 3 || variant == 5;
}

const char* FileOf(AgeGateScreen::Kind kind) {
    switch (kind) {
        case AgeGateScreen::Kind::kPurchaseNotice:
            return "IAPLimitationViewController";
        case AgeGateScreen::Kind::kAge:
            return "USAPCDateViewController";
        case AgeGateScreen::Kind::kEmail:
            return "USAPCEmailViewController";
        case AgeGateScreen::Kind::kResult:
            // Leaves the switch for the shared return at the end, which also gives the function a
            // value on its last path.
            break;
    }
    return "USAPCCongratulationViewController";
}

// The names a screen of each kind answers to. The Show and Submit methods dereference Find without
// a null check, so dropping a name they use here makes them dereference null; Press also uses the
// list to decide which screen a press belongs to.
std::vector<const char*> ElementsOf(AgeGateScreen::Kind kind) {
    switch (kind) {
        case AgeGateScreen::Kind::kPurchaseNotice:
            return {"messageTextView", "acceptButton", "overlayView"};
        case AgeGateScreen::Kind::kAge:
            return {"dateTextfield",  "titleLabel",     "bodyLabel",     "body_02Label",
                    "continueButton", "datePickerView", "accessoryView", "overlayView",
                    "doneButton",     "dateDoneButton", "questionButton"};
        case AgeGateScreen::Kind::kEmail:
            return {"emailTextfield", "titleLabel",   "bodyLabel",   "body_02Label",   "body_03Label",
                    "continueButton", "cancelButton", "overlayView", "questionButton", "doneButton"};
        case AgeGateScreen::Kind::kResult:
            break;
    }
    return {"titleLabel", "bodyLabel", "okButton", "overlayView", "ppButton"};
}

}  // namespace

// Works the shake out from the time left instead of storing a position. With 0.28 s in all, 0.23 s
// left means 0.05 s elapsed, which is step 1 and gives -10.
double ScreenElement::ShakeOffset() const {
    if (shakeLeft <= 0.0) return 0.0;
    const double elapsed = kShakeStep * kShakeSteps - shakeLeft;
    // The cap keeps rounding near the end from yielding an eighth step, numbered 7, which would
    // flip the field to the left once more.
    const int step = std::min(kShakeSteps - 1, static_cast<int>(elapsed / kShakeStep));
    return step % 2 == 0 ? 10.0 : -10.0;
}

AgeGateScreen::AgeGateScreen(Kind kind, int variant)
    : m_kind(kind), m_variant(variant), m_file(FileOf(kind)) {
    // Indexing the map creates each element with its defaults: empty texts, visible, no shake.
    for (const char* name : ElementsOf(kind)) m_elements[name];
}

ScreenElement* AgeGateScreen::Find(const std::string& name) {
    auto it = m_elements.find(name);
    return it != m_elements.end() ? &it->second : nullptr;
}

const ScreenElement* AgeGateScreen::Find(const std::string& name) const {
    auto it = m_elements.find(name);
    return it != m_elements.end() ? &it->second : nullptr;
}

// Names the one element that takes typing, or null for kinds without a field. Type relies on the
// null to pass over notices and results.
const char* AgeGateScreen::FieldName() const {
    if (m_kind == Kind::kAge) return "dateTextfield";
    if (m_kind == Kind::kEmail) return "emailTextfield";
    return nullptr;
}

AgeGateScreens::AgeGateScreens(AgeGateScreenServices services) : m_services(std::move(services)) {}

AgeGateScreens::~AgeGateScreens() = default;

// Gives an empty string when no text service is set, so callers need no check of their own.
std::string AgeGateScreens::Text(const std::string& key) const {
    return m_services.text ? m_services.text(key) : std::string();
}

// An element the screen doesn't have is passed over without effect.
void AgeGateScreens::SetText(AgeGateScreen& screen, const char* element, const char* key) {
    if (ScreenElement* e = screen.Find(element)) e->text = Text(key);
}

void AgeGateScreens::Click() {
    if (m_services.clickSound) m_services.clickSound();
}

void AgeGateScreens::SetLimitation(bool on) {
    if (m_services.setInLimitation) m_services.setInLimitation(on);
}

void AgeGateScreens::SetRender(bool disabled) {
    if (m_services.setRenderDisabled) m_services.setRenderDisabled(disabled);
}

// Acts before it returns: the screen asked for is already in m_screens when the caller goes on.
// Names other than the six are ignored. Result variants 2 and 6 have no notification and open
// through a direct ShowResult call.
void AgeGateScreens::Post(const std::string& name) {
    if (name == kDateScreenNotification) {
        ShowCoppaLimitationDateScreen();
    } else if (name == kEmailScreenNotification) {
        ShowCoppaLimitationEmailScreen();
    } else if (name == kDisappointmentNotification) {
        ShowResult(3);
    } else if (name == kCongratulationNotification) {
        ShowResult(1);
    } else if (name == kEmailConfirmationNotification) {
        ShowResult(5);
    } else if (name == kQuestionNotification) {
        ShowResult(4);
    }
}

// Takes ownership, queues the opening and raises the limitation flag where the kind needs it. The
// returned reference, and the tweens' pointers into the screen, stay good when the vector grows,
// because the vector moves the unique_ptrs and not the screens.
AgeGateScreen& AgeGateScreens::Present(std::unique_ptr<AgeGateScreen> owned) {
    AgeGateScreen& screen = *owned;
    if (m_services.tablet) screen.m_file += "_iPad";
    m_screens.push_back(std::move(owned));
    screen.alpha = 0.0;
    screen.scale = 0.01;
    screen.overlayAlpha = 0.0;
    screen.m_tweens.push_back({&screen.scale, 0.01, 1.0, kScreenAnimation, 0.0, {}});
    // The overlay starts once the fade-in is complete, 0.5 s after presenting. Close clears the
    // tweens, so a screen closed earlier than that gets no overlay.
    screen.m_tweens.push_back({&screen.alpha, 0.0, 1.0, kScreenAnimation, 0.0, [this, &screen] {
                                   if (screen.GetKind() != AgeGateScreen::Kind::kResult ||
                                       Darkens(screen.Variant()))
                                       ShowOverlay(screen);
                               }});
    // Appearing.
    switch (screen.GetKind()) {
        case AgeGateScreen::Kind::kResult:
            // Variant 3 is missing here though it darkens: its flag goes up later, from
            // ShowOverlay. Variants 4 and 6 leave the flag alone throughout.
            if (screen.Variant() == 1 || screen.Variant() == 2 || screen.Variant() == 5) SetLimitation(true);
            break;
        default:
            SetLimitation(true);
            break;
    }
    return screen;
}

void AgeGateScreens::ShowOverlay(AgeGateScreen& screen) {
    if (screen.closing) return;
    // Raises the flag again for variants 1 and 5, which is needed: SubmitAge and SubmitEmail
    // present the result first and then lower the flag for the screen that is leaving.
    if (screen.GetKind() == AgeGateScreen::Kind::kResult) SetLimitation(true);
    screen.m_tweens.push_back({&screen.overlayAlpha, 0.0, 0.5, kScreenAnimation, 0.0, {}});
}

// Starts the closing animation; the screen stays in m_screens, and references to it stay valid,
// until the Advance that finishes it. A second call does nothing, so a double press can't restart
// the animation.
void AgeGateScreens::Close(AgeGateScreen& screen) {
    if (screen.closing) return;
    screen.closing = true;
    screen.overlayAlpha = 0.0;
    // Drops a running opening along with its overlay callback, and any keyboard move. Without this
    // the old and new tweens would both write scale and alpha.
    screen.m_tweens.clear();
    // Starts from the present scale, so a screen closed halfway through opening shrinks from there
    // without a jump.
    screen.m_tweens.push_back({&screen.scale, screen.scale, 0.01, kScreenAnimation, 0.0, {}});
    screen.m_tweens.push_back(
        {&screen.alpha, screen.alpha, 0.0, kScreenAnimation, 0.0, [&screen] { screen.gone = true; }});
}

// Runs after the screen has left m_screens, which lets it present the next one.
void AgeGateScreens::Disappeared(AgeGateScreen& screen) {
    switch (screen.GetKind()) {
        case AgeGateScreen::Kind::kPurchaseNotice:
            // Lowered before the post, because the age screen raises the flag again as it is
            // presented. In the other order the age screen would be up with the flag off; when no
            // age screen is due, the flag rightly stays down.
            SetLimitation(false);
            Post(kDateScreenNotification);
            break;
        case AgeGateScreen::Kind::kResult:
            if (Darkens(screen.Variant())) SetLimitation(false);
            break;
        default:
            break;
    }
}

// Moves all screens on by one step, then removes those whose close has ended. An animation queued
// by a callback gets no time from the step that queued it, so one long step doesn't run the
// opening and the overlay together.
void AgeGateScreens::Advance(double seconds) {
    // Work done by a finished animation may present screens: walk by index.
    for (std::size_t i = 0; i < m_screens.size(); ++i) {
        AgeGateScreen& screen = *m_screens[i];
        screen.upFor += seconds;
        for (auto& [name, element] : screen.m_elements)
            element.shakeLeft = std::max(0.0, element.shakeLeft - seconds);
        // Callbacks are gathered and run after the tween loop, since ShowOverlay adds to the same
        // m_tweens and would invalidate the iterator in use.
        std::vector<std::function<void()>> finished;
        for (auto it = screen.m_tweens.begin(); it != screen.m_tweens.end();) {
            it->elapsed += seconds;
            // Clamped to 1, so a step longer than the rest of the animation lands exactly on the
            // end value. A duration of zero counts as finished and avoids the division.
            const double t = it->duration > 0.0 ? std::min(1.0, it->elapsed / it->duration) : 1.0;
            *it->value = it->from + (it->to - it->from) * t;
            if (t >= 1.0) {
                if (it->done) finished.push_back(std::move(it->done));
                it = screen.m_tweens.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& done : finished) done();
    }
    // Screens whose close ended leave the host, then say so.
    std::vector<std::unique_ptr<AgeGateScreen>> gone;
    // The closed screens are moved out before anything is told of it. Disappeared may add to
    // m_screens, which would break this loop's iterators; the local list keeps the screens alive
    // meanwhile.
    for (auto it = m_screens.begin(); it != m_screens.end();) {
        if ((*it)->gone) {
            gone.push_back(std::move(*it));
            it = m_screens.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& screen : gone) Disappeared(*screen);
}

AgeGateScreen* AgeGateScreens::Find(AgeGateScreen::Kind kind) {
    for (auto it = m_screens.rbegin(); it != m_screens.rend(); ++it) {
        if ((*it)->GetKind() == kind && !(*it)->closing) return it->get();
    }
    return nullptr;
}

// Shows the purchase notice once per store; later calls go straight to the age question. Does
// nothing without an accessor.
void AgeGateScreens::ShowIAPLimitationScreen() {
    CCoppaAccessor* accessor = m_services.accessor;
    if (accessor == nullptr) return;
    if (accessor->Storage().GetBool(keys::kPurchaseNotice)) {
        Post(kDateScreenNotification);
        return;
    }
    // Written on showing, not on accepting, so a notice that was never pressed still counts as
    // shown.
    accessor->Storage().SetBool(keys::kPurchaseNotice, true);
    auto screen = std::make_unique<AgeGateScreen>(AgeGateScreen::Kind::kPurchaseNotice, 0);
    if (m_services.text) {
        std::string body = Text("STR_HELP_018_FIRSTPOPUP");
        // The marker and what follows it are dropped from the body; a body without it is used
        // whole.
        const std::size_t cut = body.find("#F32");
        if (cut != std::string::npos) body.resize(cut);
        screen->Find("messageTextView")->text = Text("STR_HELP_018_TITLE") + "\n" + body;
        SetText(*screen, "acceptButton", "STR_OK");
    }
    Present(std::move(screen));
}

// Opens the age question for a player in the region who has not answered yet. Without a text
// service it still opens, with empty labels, unlike a result screen.
void AgeGateScreens::ShowCoppaLimitationDateScreen() {
    CCoppaAccessor* accessor = m_services.accessor;
    if (accessor == nullptr) return;
    // Stored before the early return, so the region key is refreshed even when no screen opens.
    accessor->Storage().SetBool(keys::kRegion, accessor->IsRegion());
    const bool region = accessor->Storage().GetBool(keys::kRegion);
    if (accessor->Storage().GetBool(keys::kEnabled) || !region) return;
    auto screen = std::make_unique<AgeGateScreen>(AgeGateScreen::Kind::kAge, 0);
    // The date picker is not shown: its text would be read as an age.
    screen->Find("datePickerView")->hidden = true;
    // Hidden elements also take no presses, as Press passes over them.
    screen->Find("body_02Label")->hidden = true;
    screen->Find("continueButton")->image = "gray_button";
    if (m_services.text) {
        screen->Find("dateTextfield")->placeholder = Text("STR_COPPA_ENTER_AGE");
        SetText(*screen, "titleLabel", "STR_COPPA_YOUR_BIRTHDAY_TITLE");
        SetText(*screen, "bodyLabel", "STR_COPPA_YOUR_BIRTHDAY_BODY_NEW");
        SetText(*screen, "body_02Label", "STR_COPPA_YOUR_BIRTHDAY_BODY2");
        SetText(*screen, "continueButton", "STR_BUT_CONTINUE");
    }
    // No age and no result exist yet, so both are reported as 0.
    accessor->Track({0, kMomentOpened, 0, accessor->LevelValue()});
    Present(std::move(screen));
}

void AgeGateScreens::ShowCoppaLimitationEmailScreen() {
    auto screen = std::make_unique<AgeGateScreen>(AgeGateScreen::Kind::kEmail, 0);
    if (m_services.text) {
        SetText(*screen, "titleLabel", "STR_COPPA_EMAIL_TITLE");
        SetText(*screen, "bodyLabel", "STR_COPPA_EMAIL_BODY");
        SetText(*screen, "body_02Label", "STR_COPPA_EMAIL_BODY2");
        SetText(*screen, "body_03Label", "STR_COPPA_EMAIL_BODY3");
        screen->Find("emailTextfield")->placeholder = Text("STR_COPPA_EMAIL_FIELD");
        SetText(*screen, "cancelButton", "STR_POP_NOTIF_ACTIVATE_NO");
        SetText(*screen, "continueButton", "STR_BUT_CONTINUE");
    }
    Present(std::move(screen));
}

void AgeGateScreens::ShowResult(int variant) {
    // The result screen opens only while the texts exist.
    if (!m_services.text || variant < 1 || variant > 6) return;
    auto screen = std::make_unique<AgeGateScreen>(AgeGateScreen::Kind::kResult, variant);
    SetText(*screen, "titleLabel", kResults[variant - 1].title);
    SetText(*screen, "bodyLabel", kResults[variant - 1].body);
    SetText(*screen, "okButton", "STR_OK");
    screen->Find("ppButton")->hidden = true;
    Present(std::move(screen));
}

// Restarts the full 0.28 s, also when a shake is still running.
void AgeGateScreens::Shake(ScreenElement& field) {
    field.shakeLeft = kShakeStep * kShakeSteps;
}

// Replaces a running move by one from the present position to the old target plus `by`. On a phone
// the age screen gets +81 twice: the first aims at 81, the second at 162. Lowering takes 81 off
// twice, so the view comes to rest at 0 even when turned back midway.
void AgeGateScreens::MoveView(AgeGateScreen& screen, double by) {
    // A move while one runs goes on from where that one was heading.
    double target = screen.viewOffsetY;
    auto& tweens = screen.m_tweens;
    for (auto it = tweens.begin(); it != tweens.end();) {
        if (it->value == &screen.viewOffsetY) {
            target = it->to;
            it = tweens.erase(it);
        } else {
            ++it;
        }
    }
    tweens.push_back({&screen.viewOffsetY, screen.viewOffsetY, target + by, kKeyboardAnimation, 0.0, {}});
}

void AgeGateScreens::KeyboardWill(bool show) {
    // Repeated calls with the same state stop here. Typing calls this for each character, and
    // without the check each would push the view further.
    if (m_keyboard == show) return;
    m_keyboard = show;
    const double height = m_services.tablet ? kTabletKeyboard : kPhoneKeyboard;
    const double sign = show ? 1.0 : -1.0;
    for (auto& screen : m_screens) {
        if (screen->closing) continue;
        if (screen->GetKind() == AgeGateScreen::Kind::kAge) {
            // It observes the keyboard twice, so each move comes twice.
            for (int twice = 0; twice < 2; ++twice) {
                SetRender(show);
                // The age screen moves by half the height twice on a phone, 162 points in all, and
                // by a fifth twice on a tablet, 2 x 70.4 = 140.8.
                MoveView(*screen, sign * height / (m_services.tablet ? 5.0 : 2.0));
            }
        } else if (screen->GetKind() == AgeGateScreen::Kind::kEmail) {
            MoveView(*screen, sign * height / 2.0);
        }
    }
}

// Applies one character. The screen must have a field, which Type has checked. The return key
// lowers the keyboard and leaves the text alone; address characters are added unchecked, since
// SubmitEmail judges the whole address.
bool AgeGateScreens::TypeCharacter(AgeGateScreen& screen, char c) {
    ScreenElement& field = *screen.Find(screen.FieldName());
    if (c == '\n') {
        KeyboardWill(false);
        return true;
    }
    KeyboardWill(true);
    if (screen.GetKind() == AgeGateScreen::Kind::kEmail) {
        field.text += c;
        return true;
    }
    const bool deletes = c == '\b';
    // The change is tried on a copy, so a refused character leaves the field as it was: typing 200
    // stops at 20 and shakes.
    std::string changed = field.text;
    if (deletes) {
        if (!changed.empty()) changed.pop_back();
    } else {
        changed += c;
    }
    // Empty is let through here so the last digit can be deleted; SubmitAge is what refuses an
    // empty field.
    if (!changed.empty() && !IsAllowedAge(changed)) {
        Shake(field);
        return false;
    }
    ScreenElement& button = *screen.Find("continueButton");
    // Tests the text before the change, so it must stay above the assignment. Deleting from 13
    // leaves 1 and an active button; deleting from 1 leaves nothing and a grey one.
    button.image = deletes && field.text.size() < 2 ? "gray_button" : "iap_button_01";
    field.text = changed;
    return true;
}

bool AgeGateScreens::Type(const std::string& text) {
    for (auto it = m_screens.rbegin(); it != m_screens.rend(); ++it) {
        AgeGateScreen& screen = **it;
        if (screen.closing || screen.FieldName() == nullptr) continue;
        for (char c : text) TypeCharacter(screen, c);
        return true;
    }
    return false;
}

// Checks the age, stores the answer, opens the result and closes the question. A refused age is
// cleared and shaken, and the screen stays up.
void AgeGateScreens::SubmitAge(AgeGateScreen& screen) {
    Click();
    ScreenElement& field = *screen.Find("dateTextfield");
    if (field.text.empty() || !IsAllowedAge(field.text)) {
        field.text.clear();
        Shake(field);
        return;
    }
    CCoppaAccessor* accessor = m_services.accessor;
    if (accessor == nullptr) return;
    CStorage& storage = accessor->Storage();
    const int age = std::atoi(field.text.c_str());
    const std::int64_t now = accessor->Now();
    // The store keeps a birth date worked out from the age, not the age itself, so a stored answer
    // of 12 can become 13 as time passes.
    const std::int64_t birth = BirthDateForAge(age, now);
    storage.SetDate(keys::kDate, birth);
    storage.SetDate(keys::kTimeReminder, now);
    const bool valid = IsCoppaDateValid(birth, now);
    // With the fresh-install key set, the answer is stored and tracked but no result screen opens.
    if (!storage.GetBool(keys::kFreshInstall))
        Post(valid ? kCongratulationNotification : kDisappointmentNotification);
    storage.SetBool(keys::kStatus, true);
    storage.SetBool(keys::kEnabled, true);
    accessor->Track({age, kMomentSubmitted, valid ? kResultFull : kResultLimited, accessor->LevelValue()});
    storage.SetBool(keys::kDeactivated, valid);
    SetLimitation(false);
    // Must precede Close: KeyboardWill passes over closing screens, so in the other order
    // rendering would not be switched back on.
    KeyboardWill(false);
    Close(screen);
}

// Unlike a refused age, a refused address stays in the field to be corrected.
void AgeGateScreens::SubmitEmail(AgeGateScreen& screen) {
    ScreenElement& field = *screen.Find("emailTextfield");
    if (field.text.empty() || !IsValidParentEmail(field.text)) {
        Shake(field);
        return;
    }
    KeyboardWill(false);
    // The field reference is still good below, because Close leaves the screen in place until a
    // later Advance.
    Close(screen);
    if (CCoppaAccessor* accessor = m_services.accessor) {
        // Kept in the 0600 store only; never logged.
        accessor->Storage().SetText(keys::kEmail, field.text);
        accessor->SubmitParentEmail(field.text);
    }
    // Posted even without an accessor. The flag is lowered after it and raised again when the
    // result's overlay starts.
    Post(kEmailConfirmationNotification);
    SetLimitation(false);
}

// Searches from the top down, passing over closing screens and ones where the element is missing
// or hidden, so a name the top screen lacks can reach one beneath it.
bool AgeGateScreens::Press(const std::string& element) {
    for (auto it = m_screens.rbegin(); it != m_screens.rend(); ++it) {
        AgeGateScreen& screen = **it;
        if (screen.closing) continue;
        const ScreenElement* pressed = screen.Find(element);
        if (pressed == nullptr || pressed->hidden) continue;
        using Kind = AgeGateScreen::Kind;
        switch (screen.GetKind()) {
            case Kind::kPurchaseNotice:
                if (element == "acceptButton") {
                    Click();
                    Close(screen);
                }
                break;
            case Kind::kAge:
                if (element == "continueButton" || element == "doneButton") {
                    SubmitAge(screen);
                } else if (element == "dateDoneButton") {
                    SetRender(false);
                    Click();
                    KeyboardWill(false);
                } else if (element == "questionButton") {
                    Post(kQuestionNotification);
                } else if (element == "dateTextfield") {
                    KeyboardWill(true);
                }
                break;
            case Kind::kEmail:
                if (element == "continueButton" || element == "doneButton") {
                    SubmitEmail(screen);
                } else if (element == "cancelButton") {
                    KeyboardWill(false);
                    Close(screen);
                    SetLimitation(false);
                } else if (element == "questionButton") {
                    Post(kQuestionNotification);
                } else if (element == "emailTextfield") {
                    KeyboardWill(true);
                }
                break;
            case Kind::kResult:
                if (element == "okButton") {
                    Click();
                    Close(screen);
                    if (Darkens(screen.Variant())) SetLimitation(false);
                }
                break;
        }
        // True also for an element that has no action, such as a label. Returning at once is
        // needed: the press may have added a screen, after which the loop's iterator is no longer
        // valid.
        return true;
    }
    return false;
}

}  // namespace game::ads
