/*
 * Turns the script text into a list of events sorted by frame, then hands them out as the display
 * refreshes pass. Parse splits a line into frame, word and rest, and the helpers check the rest
 * and fill the event; one bad line empties the whole script. TakeDue walks the sorted list with
 * m_next and stops at an "until" until Release lets it go on, with later frames moved back by
 * m_shift. TakeAtLaunch has to run before TakeDue reaches frame 0, or the launch events are
 * already handed out.
 */
#include "platform/input/InputScript.h"

#include <json/json.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/input/WheelPinch.h"

namespace platform {

namespace {

struct Keyword {
    const char* word;
    InputEventType type;
};

const Keyword kPlainEvents[] = {
    {"resign", InputEventType::ResignActive},
    {"active", InputEventType::BecomeActive},
    {"background", InputEventType::EnterBackground},
    {"foreground", InputEventType::EnterForeground},
    {"memory", InputEventType::MemoryWarning},
    {"terminate", InputEventType::Terminate},
    {"kill", InputEventType::Kill},
};

const Keyword kTouchEvents[] = {
    {"down", InputEventType::TouchDown},
    {"move", InputEventType::TouchMove},
    {"up", InputEventType::TouchUp},
    {"cancel", InputEventType::TouchCancel},
};

// Accepts a word only if the number fills it: strtol stops at the first foreign character, so
// "12x" leaves `end` on the x and is refused. errno is cleared first because strtol sets it on
// overflow but does not reset it. `out` keeps its old value on failure.
bool ParseLong(const std::string& word, long& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(word.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != 0) return false;
    out = value;
    return true;
}

bool ParseFloat(const std::string& word, float& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(word.c_str(), &end);
    if (errno != 0 || end == nullptr || *end != 0) return false;
    out = value;
    return true;
}

// Dropping "\r" as well lets files with Windows line ends parse. A blank text returns early,
// because substr would throw if given npos as its start.
std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Only checks the payload; the event carries the text as written. Valid JSON that is not an
// object, such as an array or a bare number, is refused too.
bool IsJsonObject(const std::string& text) {
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = 1000;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    // The library throws on nesting past the limit.
    try {
        return reader->parse(text.data(), text.data() + text.size(), &value, &errors) && value.isObject();
    } catch (const std::exception&) {
        return false;
    }
}

// Reads two digits of either case per byte: "0aFF" gives 10 and 255. Empty text and an odd digit
// count are refused; after a bad digit `out` may hold the bytes decoded before it.
bool ParseHex(const std::string& text, std::vector<std::uint8_t>& out) {
    if (text.empty() || text.size() % 2 != 0) return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int byte = 0;
        for (std::size_t k = i; k < i + 2; ++k) {
            const char c = text[k];
            int nibble = 0;
            if (c >= '0' && c <= '9') {
                nibble = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                nibble = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                nibble = c - 'A' + 10;
            } else {
                return false;
            }
            byte = byte * 16 + nibble;
        }
        out.push_back(static_cast<std::uint8_t>(byte));
    }
    return true;
}

// Parses one event line after its frame number; false with `reason` set.
bool ParseEvent(const std::string& word, const std::string& rest, InputEvent& event, std::string& reason) {
    for (const Keyword& k : kPlainEvents) {
        if (word == k.word) {
            event.type = k.type;
            if (!rest.empty()) reason = "\"" + word + "\" takes no arguments";
            return rest.empty();
        }
    }
    for (const Keyword& k : kTouchEvents) {
        if (word != k.word) continue;
        event.type = k.type;
        std::istringstream in(rest);
        std::vector<std::string> fields;
        for (std::string f; in >> f;) fields.push_back(f);
        // Six fields such as "0 10 20 1 30 40" are two fingers in one event: finger 0 at (10, 20)
        // and finger 1 at (30, 40).
        if (fields.empty() || fields.size() % 3 != 0) {
            reason = "a touch event needs one or more ID X Y triples";
            return false;
        }
        for (std::size_t i = 0; i < fields.size(); i += 3) {
            long id = 0;
            TouchPoint touch;
            // The range is checked while the id is still a long, as the cast to 32 bits below
            // could change a larger number.
            if (!ParseLong(fields[i], id) || id < INT32_MIN || id > INT32_MAX ||
                !ParseFloat(fields[i + 1], touch.x) || !ParseFloat(fields[i + 2], touch.y)) {
                reason = "bad touch \"" + fields[i] + " " + fields[i + 1] + " " + fields[i + 2] + "\"";
                return false;
            }
            touch.id = static_cast<std::int32_t>(id);
            event.touches.push_back(touch);
        }
        return true;
    }
    if (word == "text") {
        event.type = InputEventType::Text;
        event.text = rest;
        if (rest.empty()) reason = "\"text\" needs the typed text";
        return !rest.empty();
    }
    if (word == "local" || word == "remote") {
        event.type = word == "local" ? InputEventType::LocalNotification : InputEventType::RemoteNotification;
        event.text = rest;
        if (!IsJsonObject(rest)) reason = "the payload must be a JSON object";
        // This return, like the similar ones below, counts on `reason` being empty on entry, which
        // Parse sees to.
        return reason.empty();
    }
    if (word == "alert" || word == "rotate" || word == "kill-saving") {
        event.type = word == "alert"    ? InputEventType::AlertButton
                     : word == "rotate" ? InputEventType::Orientation
                                        : InputEventType::KillWhileSaving;
        long value = 0;
        // One range serves the three words, so a line that passes promises a value from 0 to 1000,
        // not that such a button or orientation exists.
        if (!ParseLong(rest, value) || value < 0 || value > 1000) {
            reason = "\"" + word + "\" needs a small number";
            return false;
        }
        event.value = static_cast<int>(value);
        return true;
    }
    if (word == "key") {
        event.type = InputEventType::Key;
        long code = 0;
        // The two names are shorthand for codes: "key back" and "key 4" make the same event.
        if (rest == "back") {
            event.value = kKeyBack;
        } else if (rest == "menu") {
            event.value = kKeyMenu;
        } else if (ParseLong(rest, code) && code >= 0 && code <= 1000) {
            event.value = static_cast<int>(code);
        } else {
            reason = "\"key\" needs back, menu or a small key code";
            return false;
        }
        return true;
    }
    if (word == "token") {
        event.type = InputEventType::PushToken;
        if (!ParseHex(rest, event.bytes)) reason = "\"token\" needs the device token as hex digits";
        return reason.empty();
    }
    if (word == "link") {
        event.type = InputEventType::Link;
        event.text = rest;
        return true;
    }
    if (word == "ad") {
        event.type = InputEventType::AdClose;
        if (rest != "close") reason = "\"ad\" needs \"close\"";
        return reason.empty();
    }
    if (word == "web") {
        // Without a space, find gives npos and the substr below takes the whole rest, so "tap"
        // alone is a verb with nothing after it.
        const std::size_t space = rest.find(' ');
        const std::string verb = rest.substr(0, space);
        // The npos case needs its own branch: npos + 1 wraps to 0, which would hand the verb back
        // as its own argument.
        const std::string what = space == std::string::npos ? std::string() : Trim(rest.substr(space + 1));
        event.text = what;
        if (verb == "tap" || verb == "open") {
            event.type = verb == "tap" ? InputEventType::WebTap : InputEventType::WebOpen;
            if (what.empty())
                reason = "\"web " + verb + "\" needs " + (verb == "tap" ? "a text" : "an address");
            return reason.empty();
        }
        if (verb == "submit") {
            event.type = InputEventType::WebSubmit;
            std::istringstream in(what);
            for (std::string field; in >> field;) {
                // The name must not be empty but the value may be: "a=" passes and "=b" does not.
                // Fields are split at white space, so a value cannot contain a space. No fields at
                // all is accepted.
                if (field.find('=') == std::string::npos || field[0] == '=') {
                    reason = "\"web submit\" takes NAME=VALUE words";
                    return false;
                }
            }
            return true;
        }
        reason = "\"web\" takes tap, submit or open";
        return false;
    }
    if (word == "mark") {
        event.type = InputEventType::Mark;
        event.text = rest;
        return true;
    }
    if (word == "until") {
        event.type = InputEventType::Until;
        // For "600 text Game Over" the stream yields "600" and "text", and getline takes the
        // remaining words with their inner spacing. The event then holds value 600 and text "text
        // Game Over", the kind staying in front so that the receiver can tell the two conditions
        // apart.
        std::istringstream in(rest);
        std::string most, kind;
        in >> most >> kind;
        std::string words;
        std::getline(in, words);
        event.text = Trim(words);
        long refreshes = 0;
        // At 60 refreshes a second the upper limit of 36000 is ten minutes.
        if (!ParseLong(most, refreshes) || refreshes < 1 || refreshes > 36'000 ||
            (kind != "text" && kind != "web") || event.text.empty()) {
            reason = "\"until\" needs the most refreshes (1 to 36000), \"text\" or \"web\" and the words";
            return false;
        }
        event.value = static_cast<int>(refreshes);
        event.text = kind + " " + event.text;
        return true;
    }
    if (word == "pause") {
        event.type = InputEventType::EnterBackground;
        if (!rest.empty()) reason = "\"pause\" takes no arguments";
        return rest.empty();
    }
    if (word == "shot") {
        event.type = InputEventType::Screenshot;
        event.text = rest;
        // The name ends up as a file name, so dots, slashes and spaces are refused, and the length
        // stops at 64 characters.
        const bool plain =
            !rest.empty() && rest.size() <= 64 &&
            rest.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_") ==
                std::string::npos;
        if (!plain) reason = "\"shot\" needs a name of letters, digits, - and _";
        return plain;
    }
    if (word == "screen") {
        const std::size_t space = rest.find(' ');
        const std::string verb = rest.substr(0, space);
        // Split like "web" above, with the same guard for a missing space.
        event.text = space == std::string::npos ? std::string() : Trim(rest.substr(space + 1));
        if (verb != "press" && verb != "type") {
            reason = "\"screen\" takes press or type";
            return false;
        }
        event.type = verb == "press" ? InputEventType::ScreenPress : InputEventType::ScreenType;
        if (event.text.empty())
            reason = "\"screen " + verb + "\" needs " + (verb == "press" ? "a name" : "a text");
        return reason.empty();
    }
    if (word == "picture") {
        event.type = InputEventType::Picture;
        event.text = rest;
        if (rest.empty()) reason = "\"picture\" needs a file name";
        return reason.empty();
    }
    if (word == "token-fail") {
        event.type = InputEventType::PushTokenFailed;
        event.text = rest;
        return true;
    }
    // Misspelt words end up here and fail the parse instead of being skipped.
    reason = "unknown event \"" + word + "\"";
    return false;
}

// "wheel X Y NOTCHES": the gesture the window makes of the wheel's turn.
bool ParseWheel(const std::string& rest, std::vector<WheelPinchStep>& steps, std::string& reason) {
    std::istringstream in(rest);
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    float x = 0.0f, y = 0.0f;
    long notches = 0;
    // Zero notches would be no turn at all, so it is refused along with counts past the limit on
    // either side. The sign carries the direction.
    if (fields.size() != 3 || !ParseFloat(fields[0], x) || !ParseFloat(fields[1], y) ||
        !ParseLong(fields[2], notches) || notches == 0 || notches < -WheelPinch::kMostNotches ||
        notches > WheelPinch::kMostNotches) {
        reason = "\"wheel\" needs X Y and the notches (1 to " + std::to_string(WheelPinch::kMostNotches) +
                 " away from the user, -1 to -" + std::to_string(WheelPinch::kMostNotches) + " towards)";
        return false;
    }
    steps = WheelPinch::Gesture(x, y, static_cast<int>(notches));
    return true;
}

}  // namespace

// Replaces the events of an earlier parse. `error` may be null; the result is then the only sign
// of failure.
bool InputScript::Parse(const std::string& text, std::string* error) {
    m_events.clear();
    m_next = 0;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Where "+N" lines count from: the previous line's frame or a wait's end.
    long cursor = 0;
    while (std::getline(lines, line)) {
        // Counted before blank lines and comments are skipped, so the number in an error matches
        // the line in the file.
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;

        std::istringstream in(line);
        std::string frameWord, word;
        in >> frameWord >> word;
        std::string rest;
        // Takes the rest of the line unsplit, so spaces inside typed text or JSON survive.
        std::getline(in, rest);
        rest = Trim(rest);

        ScriptedEvent scripted;
        std::string reason;
        long offset = 0;
        if (frameWord == "wait") {
            long ms = 0;
            // The milliseconds stand where other lines have their event word. "wait 50" is exactly
            // 3 refreshes (3000 + 999, divided by 1000); "wait 51" rounds up to 4.
            if (!ParseLong(word, ms) || ms < 0 || ms > 86'400'000 || !rest.empty()) {
                reason = "\"wait\" needs the game milliseconds (0 to 86400000)";
            } else {
                // Whole refreshes: the wait ends at the first refresh at or past it.
                cursor += (ms * kRefreshesPerSecond + 999) / 1000;
                // A wait makes no event and only moves the cursor, so two waits in a row add up.
                continue;
            }
        } else if (frameWord.size() > 1 && frameWord[0] == '+' && ParseLong(frameWord.substr(1), offset) &&
                   offset >= 0 && offset <= 100'000'000) {
            // After a line at frame 100, "+5" means 105 and a further "+5" means 110.
            scripted.frame = cursor + offset;
        } else if (!ParseLong(frameWord, scripted.frame) || scripted.frame < 0) {
            reason = "the line must start with a frame number (0 or more) or +N";
        }
        std::vector<WheelPinchStep> wheel;
        // The first reason found is kept: a line with a bad frame or wait is not looked at
        // further.
        if (reason.empty() && word.empty()) {
            reason = "the event is missing";
        } else if (reason.empty() && word == "wheel") {
            ParseWheel(rest, wheel, reason);
        } else if (reason.empty()) {
            ParseEvent(word, rest, scripted.event, reason);
        }
        // `reason` alone decides here, as the results of ParseEvent and ParseWheel are not used. A
        // new event word must therefore set it whenever it refuses a line.
        if (!reason.empty()) {
            if (error != nullptr) *error = "line " + std::to_string(number) + ": " + reason;
            m_events.clear();
            return false;
        }
        // Follows the previous line in the file, not the latest frame: after lines at 100 and then
        // 50, "+1" means 51.
        cursor = scripted.frame;
        if (!wheel.empty()) {
            // The gesture's events at their refreshes; "+N" counts from its end.
            const long start = scripted.frame;
            for (WheelPinchStep& step : wheel) {
                ScriptedEvent part;
                part.frame = start + step.afterRefreshes;
                part.event = std::move(step.event);
                cursor = part.frame;
                m_events.push_back(std::move(part));
            }
            // The steps stand in for the line, so `scripted`, whose event was never filled, is not
            // added.
            continue;
        }
        m_events.push_back(std::move(scripted));
    }
    // Lines may name frames in any order, and a wheel gesture can reach past the lines after it.
    // TakeDue stops at the first event not yet due, so it needs ascending frames; the stable sort
    // keeps file order within a frame.
    std::stable_sort(m_events.begin(), m_events.end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.frame < b.frame; });
    return true;
}

// If the file cannot be opened, Parse is not reached and the events already held stay as they
// were. An empty file loads as a script with no events.
bool InputScript::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error != nullptr) *error = "cannot open " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), error);
}

// Appends to `out` without clearing it. Skipped refreshes lose nothing, since everything up to
// `frame` is taken. An "until" is handed out itself and ends the loop, even if more events share
// its frame.
void InputScript::TakeDue(long frame, std::vector<InputEvent>& out) {
    while (!m_held && m_next < m_events.size() && m_events[m_next].frame + m_shift <= frame) {
        const ScriptedEvent& due = m_events[m_next];
        out.push_back(due.event);
        ++m_next;
        if (due.event.type == InputEventType::Until) {
            m_held = true;
            // Keeps the frame as written in the script, without the shift, because Release works
            // out the total shift from it.
            m_heldFrame = due.frame;
        }
    }
}

void InputScript::Release(long refresh) {
    // Without a hold m_heldFrame is out of date and must not change the shift.
    if (!m_held) return;
    m_held = false;
    // The difference is the total shift, not an addition to it. An until at frame 100 released at
    // refresh 130 gives 30, so a line at 110 comes at 140. A second until at 200, released at 245,
    // gives 45, which already includes the first 30. The maximum keeps the shift from shrinking.
    m_shift = std::max(m_shift, refresh - m_heldFrame);
}

bool InputScript::TakeAtLaunch(InputEventType type, InputEvent& out) {
    // The list is sorted, so the search can stop at the first frame past 0. It starts at m_next,
    // so events already handed out are not found again.
    for (std::size_t i = m_next; i < m_events.size() && m_events[i].frame <= 0; ++i) {
        if (m_events[i].event.type != type) continue;
        out = m_events[i].event;
        // Removing the event keeps TakeDue from delivering it a second time. As it lies at or
        // after m_next, that index stays right for the events that remain.
        m_events.erase(m_events.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

}  // namespace platform
