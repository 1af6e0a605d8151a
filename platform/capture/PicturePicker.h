#pragma once
// The device's picture picker, over the photo album folder and the stand-in
// camera: the photo library answers a picture file of the album, named by a
// setting (answered as soon as the library shows) or by the player's choice
// (the input script's "picture FILE"); the camera exists exactly when the
// program has a stand-in camera, and answers its still. The chosen file is
// handed over as its bytes, unread as a picture: the caller decodes it under
// its own caps. Only plain file names of the album are read. Main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct PicturePickerSettings {
    std::string albumFolder;    // the photo album (the user folder's "album")
    std::string chosenPicture;  // a picture of it the library answers at once; empty: the player chooses
    std::string cameraStill;    // the stand-in camera's picture; empty: the device has no camera
};

enum class PictureSource { kLibrary, kCamera };

class PicturePicker {
public:
    // Files larger than this are not read (no picture the caller takes is).
    static constexpr std::uintmax_t kMaxFileBytes = 64u * 1024u * 1024u;

    using Picked = std::function<void(std::vector<std::uint8_t> bytes)>;
    using Cancelled = std::function<void()>;

    explicit PicturePicker(PicturePickerSettings settings) : m_settings(std::move(settings)) {}

    bool SourceAvailable(PictureSource source) const;
    // Shows the picker on `source`; false (nothing shown) when it is not available.
    bool Start(PictureSource source, Picked picked, Cancelled cancelled);
    bool Showing() const { return m_showing; }
    PictureSource Source() const { return m_source; }
    // The picture files of the album, sorted by name.
    std::vector<std::string> AlbumPictures() const;
    // What the library answers without a player: the setting's picture, or "".
    const std::string& ChosenPicture() const { return m_settings.chosenPicture; }

    // The player's choice of the album's picture `name` (the camera's still
    // on the camera, whatever the name): hands its bytes over and closes.
    // False when nothing is showing, or the name is not a readable plain
    // file name of the album (the picker stays up).
    bool Choose(const std::string& name);
    // Closes without a picture.
    bool Cancel();

private:
    bool Read(const std::string& path, std::vector<std::uint8_t>& bytes) const;

    PicturePickerSettings m_settings;
    bool m_showing = false;
    PictureSource m_source = PictureSource::kLibrary;
    Picked m_picked;
    Cancelled m_cancelled;
};

// Whether `name` is a plain file name: not empty, not "." or "..", no "/"
// or zero byte, at most 255 bytes.
bool PlainFileName(const std::string& name);

}  // namespace platform
