#pragma once
// The age gate's screens over the game: the one-time purchase notice, the
// age question, the parent's e-mail form and the result screen in six
// variants. Each is a tree of named elements (labels, one text field,
// buttons with titles and background images, the overlay) that is shown,
// shaken and closed with its animations on the clock Advance is given;
// presses and typing reach the top screen that has the element. The six
// screen notifications go through an in-process dispatcher. The screens
// write the age-gate keys and report to tracking. Main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game::ads {

class CCoppaAccessor;

inline constexpr const char* kDateScreenNotification = "kExecuteCoppaLimitationDateScreenNotification";
inline constexpr const char* kEmailScreenNotification = "kExecuteCoppaLimitationEmailScreenNotification";
inline constexpr const char* kDisappointmentNotification =
    "kExecuteCoppaLimitationDisappointmentScreenNotification";
inline constexpr const char* kCongratulationNotification =
    "kExecuteCoppaLimitationCongratulationScreenNotification";
inline constexpr const char* kEmailConfirmationNotification =
    "kExecuteCoppaLimitationEmailConfiramtionScreenNotification";
inline constexpr const char* kQuestionNotification = "kExecuteCoppaLimitationQuestionScreenNotification";

// Seconds of the screens' animations.
inline constexpr double kScreenAnimation = 0.5;
inline constexpr double kShakeStep = 0.04;
inline constexpr int kShakeSteps = 7;
inline constexpr double kKeyboardAnimation = 0.25;
// The keyboard's height in points.
inline constexpr double kPhoneKeyboard = 162.0;
inline constexpr double kTabletKeyboard = 352.0;

struct ScreenElement {
    std::string text;  // a label's or field's text, a button's title
    std::string placeholder;
    std::string image;  // a button's background image
    bool hidden = false;
    double shakeLeft = 0.0;  // seconds of the field's shake still to run
    // The field's horizontal shake translation now (+10 or -10 points, or 0).
    double ShakeOffset() const;
};

class AgeGateScreen {
public:
    enum class Kind { kPurchaseNotice, kAge, kEmail, kResult };
    AgeGateScreen(Kind kind, int variant);

    Kind GetKind() const { return m_kind; }
    int Variant() const { return m_variant; }
    // The interface file it was built from ("..._iPad" on a tablet).
    const std::string& InterfaceFile() const { return m_file; }
    ScreenElement* Find(const std::string& name);
    const ScreenElement* Find(const std::string& name) const;
    const std::map<std::string, ScreenElement>& Elements() const { return m_elements; }
    const char* FieldName() const;

    double alpha = 0.0;
    double scale = 0.01;
    double overlayAlpha = 0.0;
    double viewOffsetY = 0.0;  // points the view moved up for the keyboard
    double upFor = 0.0;        // seconds since it was presented
    bool closing = false;
    bool gone = false;

private:
    friend class AgeGateScreens;
    struct Tween {
        double* value;
        double from, to, duration, elapsed;
        std::function<void()> done;
    };
    Kind m_kind;
    int m_variant;
    std::string m_file;
    std::map<std::string, ScreenElement> m_elements;
    std::vector<Tween> m_tweens;
};

struct AgeGateScreenServices {
    CCoppaAccessor* accessor = nullptr;
    // The text of a key; unset: no text manager.
    std::function<std::string(const std::string& key)> text;
    std::function<void()> clickSound;
    std::function<bool()> isInLimitation;
    std::function<void(bool)> setInLimitation;
    std::function<void(bool)> setRenderDisabled;
    bool tablet = false;
};

class AgeGateScreens {
public:
    explicit AgeGateScreens(AgeGateScreenServices services);
    ~AgeGateScreens();

    // The shell's requests.
    void ShowLimitationScreens() { ShowIAPLimitationScreen(); }
    void ShowIAPLimitationScreen();
    void ShowCoppaLimitationDateScreen();
    void ShowCoppaLimitationEmailScreen();
    // Result variants 1 to 6.
    void ShowResult(int variant);

    // The notification centre: the host observes the six names.
    void Post(const std::string& name);

    // The clock moves on by `seconds`.
    void Advance(double seconds);
    // A press on the named element of the top screen that has it; false when none has.
    bool Press(const std::string& element);
    // Typing into the top screen's field, one character at a time through
    // its change check; "\n" is the return key. False without a field.
    bool Type(const std::string& text);

    const std::vector<std::unique_ptr<AgeGateScreen>>& Screens() const { return m_screens; }
    // The top screen of `kind` still up (not closing), or null.
    AgeGateScreen* Find(AgeGateScreen::Kind kind);
    bool KeyboardShown() const { return m_keyboard; }

private:
    AgeGateScreen& Present(std::unique_ptr<AgeGateScreen> screen);
    void Close(AgeGateScreen& screen);
    void Disappeared(AgeGateScreen& screen);
    void ShowOverlay(AgeGateScreen& screen);
    void Shake(ScreenElement& field);
    void SetText(AgeGateScreen& screen, const char* element, const char* key);
    std::string Text(const std::string& key) const;
    void Click();
    void SetLimitation(bool on);
    void SetRender(bool disabled);
    void KeyboardWill(bool show);
    void MoveView(AgeGateScreen& screen, double by);
    bool TypeCharacter(AgeGateScreen& screen, char c);
    void SubmitAge(AgeGateScreen& screen);
    void SubmitEmail(AgeGateScreen& screen);

    AgeGateScreenServices m_services;
    std::vector<std::unique_ptr<AgeGateScreen>> m_screens;
    bool m_keyboard = false;
};

}  // namespace game::ads
