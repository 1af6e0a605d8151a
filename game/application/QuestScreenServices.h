#pragma once
// What the quest screens use of the running game beyond the quest managers:
// the session (states pushed on its game host, the shop's buy state, the
// town's save), the tracking events and the maker of downloaded pictures.
// A null member takes its null form.

namespace game {

class IPortraitSprites;
class ITrackingServices;
struct Session;

struct QuestScreenServices {
    Session* session = nullptr;
    ITrackingServices* tracking = nullptr;
    IPortraitSprites* portraits = nullptr;

    Session& GetSession() const;
    ITrackingServices& GetTracking() const;
    IPortraitSprites& GetPortraits() const;
};

}  // namespace game
