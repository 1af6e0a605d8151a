#pragma once
// The community screens' pictures. Resource files are read by plain name
// only (no "/" and no "..", short enough for a 255-byte path) from the
// variant's folder under the bundle's resources, then from the documents
// folder; a file in both is read from the bundle. Pictures named by an
// address come through the URL loader, only over https (plain http only to
// a loopback host), and are handed over when they arrive: the main thread
// never waits for them. Decoding refuses pictures above 4096 a side or
// 16 Mi pixels before anything is decoded. Main thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/web/UrlLoader.h"

namespace ovlive2 {

inline constexpr const char* kTabletResourceFolder = "/OVIVE_RES_IPAD/";
inline constexpr const char* kPhoneResourceFolder = "/OVIVE_RES/";
inline constexpr std::size_t kResourcePathLimit = 255;  // bytes before the terminating zero

struct ResourcePlaces {
    std::string resources;  // the bundle's resource folder
    std::string documents;  // the documents folder
    std::string folder;     // kTabletResourceFolder or kPhoneResourceFolder
};

enum class ResourcePlace { kBundle, kDocuments };

// Not empty, no "/", no "..", no zero byte.
bool IsPlainResourceName(const std::string& name);
// The path of `name` in `place`; empty for a name that is not plain or a
// path over the limit.
std::string ResolveResourcePath(const std::string& name, ResourcePlace place, const ResourcePlaces& places);
// The file's bytes, the bundle's copy first; none when neither place can be read.
std::optional<std::string> ReadResourceFile(const std::string& name, const ResourcePlaces& places);

struct Picture {
    enum Outcome { kMade, kNotAPicture, kTooLarge };
    static constexpr int kMaxSide = 4096;
    static constexpr long long kMaxPixels = 16LL * 1024 * 1024;

    Outcome outcome = kNotAPicture;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // kMade: width × height × 4
};

Picture DecodePicture(const std::uint8_t* bytes, std::size_t length);
inline Picture DecodePicture(const std::string& bytes) {
    return DecodePicture(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}
// The resource file's picture; kNotAPicture when it cannot be read.
Picture PictureFromResourceFile(const std::string& name, const ResourcePlaces& places);

// Pictures named by addresses, loaded one load each; destroying the fetcher
// cancels what is still loading (no hand-over after that).
class PictureFetcher : private platform::UrlLoaderDelegate {
public:
    // Called once per started fetch: the picture, or kNotAPicture when the
    // address could not be read or answered no picture.
    using Done = std::function<void(const Picture& picture)>;

    explicit PictureFetcher(platform::UrlLoader& loader) : m_loader(loader) {}
    ~PictureFetcher() override;
    PictureFetcher(const PictureFetcher&) = delete;
    PictureFetcher& operator=(const PictureFetcher&) = delete;

    // True when the address may be fetched: https, or plain http to a loopback host.
    static bool Fetchable(const std::string& address);
    // False, with nothing loaded and `done` never called, for an address that is not fetchable.
    bool Fetch(const std::string& address, Done done);
    std::size_t Pending() const { return m_loads.size(); }

private:
    struct Load {
        Done done;
        int status = 0;
        std::string bytes;
    };
    void DidReceiveResponse(platform::LoadHandle load, int status,
                            const platform::HeaderList& headers) override;
    void DidReceiveData(platform::LoadHandle load, const std::string& bytes) override;
    void DidFinish(platform::LoadHandle load) override;
    void DidFail(platform::LoadHandle load, const platform::WebError& error) override;
    void End(platform::LoadHandle load, const Picture& picture);

    platform::UrlLoader& m_loader;
    std::map<platform::LoadHandle, Load> m_loads;
};

}  // namespace ovlive2
