#pragma once
// The online account manager: how the game and the community banners read
// the player's saved community account, and save one, through the community
// controller that serves this device (systems 5 and later: the web-app
// controller; older ones: the tablet or the phone screens by the interface
// idiom, from the community settings).
//
// ReadCredentials copies into the caller's byte buffers exactly as the
// banners and the shell expect: each length is the buffer's capacity on
// entry and the bytes copied on return; the buffer is zero-filled first, so
// a text shorter than its buffer ends with a zero and one that fills it has
// none. Main thread, apart from GetInstance.

#include <cstdint>

namespace ovlive2 {

class IOnlineAccountManager {
public:
    virtual ~IOnlineAccountManager() = default;

    // The single manager; made once, also when two threads ask first together.
    static IOnlineAccountManager& GetInstance();

    // False, touching nothing, for a null buffer or a zero capacity on either
    // side. Otherwise true: nothing saved (the controllers then answer empty
    // texts) gives both lengths 0 and both buffers zero-filled.
    virtual bool ReadCredentials(std::uint8_t* userName, std::uint32_t& userNameLength,
                                 std::uint8_t* password, std::uint32_t& passwordLength) = 0;
    // Zero-terminated texts (null counts as empty); nothing is saved when
    // either is empty.
    virtual void SaveCredentials(const char* userName, const char* password, bool remember) = 0;
};

class WOnlineAccountManager final : public IOnlineAccountManager {
public:
    bool ReadCredentials(std::uint8_t* userName, std::uint32_t& userNameLength, std::uint8_t* password,
                         std::uint32_t& passwordLength) override;
    void SaveCredentials(const char* userName, const char* password, bool remember) override;
};

// Which controller serves a device: 0 the web app, 1 the tablet screens, 2 the phone screens.
int CommunityControllerFor(int systemMajorVersion, int interfaceIdiom);

}  // namespace ovlive2
