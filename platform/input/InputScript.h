#pragma once
// A small text file of timed input events, so whole sessions can be replayed
// by either host. One event per line; lines starting with "#" are comments:
//
//   FRAME down ID X Y [ID X Y ...]   touches begin (also: move, up, cancel)
//   FRAME text WORDS...              typed text (the rest of the line)
//   FRAME resign | active | background | foreground | memory | terminate
//   FRAME kill                       the system ends the process at once, as a
//                                    phone ends an app it wants the memory of
//   FRAME kill-saving N              the same, inside a save: right after the
//                                    Nth durable step of the saves from then on
//                                    (a set's files written, its journal, each
//                                    rename, each check file; StreamUtil.h)
//   FRAME local JSON                 local notification user info (at frame
//                                    0: the one the application launched from)
//   FRAME remote JSON                remote notification payload (likewise)
//   FRAME alert INDEX                press a button of the latest alert
//   FRAME rotate ORIENTATION         device orientation 1 to 6
//   FRAME key back | menu | CODE     a device key pressed and released
//   FRAME wheel X Y NOTCHES          the mouse wheel turned at view point X Y:
//                                    the pinch the window makes of it
//                                    (WheelPinch.h; NOTCHES 1 to 4 away from
//                                    the user zoom in, -1 to -4 out), over the
//                                    next few refreshes; "+N" counts from its end
//   FRAME token HEX                  push registration gave this device token
//   FRAME token-fail WORDS...        push registration failed
//   FRAME pause                      the user leaves the game (resign, then background)
//   FRAME shot NAME                  keep this refresh's frame as NAME.png
//   FRAME link TEXT                  a web view's in-game link (the rest of
//                                    the line, after "goto:"), maybe empty
//   FRAME web tap TEXT               taps the first link of the top-most
//                                    visible web view whose text or address
//                                    holds TEXT (the rest of the line)
//   FRAME web submit NAME=VALUE...   submits that view's first form with
//                                    these values over its own
//   FRAME web open URL               a test page over the game, pausing it
//                                    (an "exit:" link closes it)
//   FRAME ad close                   closes the full-screen ad on screen
//   FRAME screen press NAME          presses the named element of the top-most
//                                    age-gate screen that has it, else of the
//                                    native screen over the game
//   FRAME screen type TEXT           types TEXT into that screen's field
//   FRAME picture FILE               chooses the photo album's picture FILE in
//                                    the picture picker on show
//   FRAME mark WORDS...              the host logs "host: mark at refresh
//                                    FRAME" and the words, so a watcher sees
//                                    how far the run has come; a mark at the
//                                    refresh after the last of --frames is
//                                    logged once that last frame is shown
//   FRAME until MOST text WORDS      the script holds here until the frame
//                                    just drawn shows a text holding WORDS
//                                    (the game's record of its drawn texts);
//                                    every later line comes as many refreshes
//                                    later as it held; past MOST refreshes
//                                    (1 to 36000) the run fails
//   FRAME until MOST web WORDS       the same for the top-most visible web
//                                    view: its page's title, text or a
//                                    link's text holds WORDS
//   wait MS                          the next "+N" lines count from MS game
//                                    milliseconds (60 refreshes a second) later
//
// FRAME is the display refresh (0 = before the first) before which the event
// is delivered, or "+N": N refreshes after the previous line's (or the wait's
// end); events keep their file order within a frame. Touch coordinates are
// view points. A shot's NAME is letters, digits, "-" and "_" only.

#include <string>
#include <vector>

#include "platform/input/InputEvent.h"

namespace platform {

struct ScriptedEvent {
    long frame = 0;
    InputEvent event;
};

class InputScript {
public:
    // Display refreshes per second of game time, for "wait".
    static constexpr long kRefreshesPerSecond = 60;

    // Parses `text`; on the first bad line returns false with "line N: reason" in `error`.
    bool Parse(const std::string& text, std::string* error);
    bool Load(const std::string& path, std::string* error);

    // Moves the events due before display refresh `frame` into `out`, in order.
    void TakeDue(long frame, std::vector<InputEvent>& out);
    // Takes the first event of `type` due before the first refresh out of
    // the script into `out`; false when there is none.
    bool TakeAtLaunch(InputEventType type, InputEvent& out);
    bool IsEmpty() const { return m_next >= m_events.size(); }
    // An "until" line taken by TakeDue holds the script: nothing more is due
    // until Release(refresh), after which the lines after it come as many
    // refreshes later as it held (a line at the until's own frame on the
    // refresh after `refresh`).
    bool IsHeld() const { return m_held; }
    void Release(long refresh);
    // Refreshes the untils held so far: a line of frame F comes at F + shift.
    long GetShift() const { return m_shift; }
    const std::vector<ScriptedEvent>& GetEvents() const { return m_events; }

private:
    std::vector<ScriptedEvent> m_events;
    std::size_t m_next = 0;
    long m_shift = 0;
    bool m_held = false;
    long m_heldFrame = 0;
};

}  // namespace platform
