/*
 * Reads picture files from two folders or over http(s) and turns PNG or JPEG bytes into RGBA
 * pixels. A plain name is resolved to a path, read whole and decoded; an address becomes a load
 * whose events gather a status and a body in m_loads until its end decodes them. Both ways meet in
 * DecodePicture, which reports a failure as an outcome. A load leaves m_loads before its callback
 * runs, so a callback runs at most once.
 */
#include "lib/ovlive2/screens/CommunityPictures.h"

#include <stb_image.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <utility>

#include "platform/web/WebAddress.h"
#include "webtools/PictureBytes.h"
#include "webtools/ServiceUrl.h"

namespace ovlive2 {
namespace {

struct StbFree {
    void operator()(unsigned char* pixels) const { stbi_image_free(pixels); }
};

// An empty path, which is how ResolveResourcePath refuses a name, counts as unreadable; an empty
// file is read as an empty string, not as none.
std::optional<std::string> ReadWhole(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

bool IsPlainResourceName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string ResolveResourcePath(const std::string& name, ResourcePlace place, const ResourcePlaces& places) {
    if (!IsPlainResourceName(name)) return {};
    std::string path;
    if (place == ResourcePlace::kDocuments) {
        if (places.documents.empty()) return {};
        path = places.documents;
        if (path.back() != '/') path += '/';
        path += name;
    } else {
        if (places.resources.empty()) return {};
        // The folder constants bring both slashes: "/app" and "home.png" give
        // "/app/OVIVE_RES/home.png".
        path = places.resources + places.folder + name;
    }
    if (path.size() > kResourcePathLimit) return {};
    return path;
}

std::optional<std::string> ReadResourceFile(const std::string& name, const ResourcePlaces& places) {
    if (auto bytes = ReadWhole(ResolveResourcePath(name, ResourcePlace::kBundle, places))) return bytes;
    return ReadWhole(ResolveResourcePath(name, ResourcePlace::kDocuments, places));
}

Picture DecodePicture(const std::uint8_t* bytes, std::size_t length) {
    Picture result;
    if (bytes == nullptr || length == 0 || length > static_cast<std::size_t>(INT_MAX)) return result;
    if (!ovwebtools::IsPngOrJpeg(bytes, length)) return result;
    const int size = static_cast<int>(length);
    int width = 0, height = 0, channels = 0;
    if (stbi_info_from_memory(bytes, size, &width, &height, &channels) == 0 || width <= 0 || height <= 0)
        return result;
    // 4096 × 4096 is exactly 16777216 pixels and still passes; a side of 4097 does not. The
    // product is formed in 64 bits.
    if (width > Picture::kMaxSide || height > Picture::kMaxSide ||
        static_cast<long long>(width) * height > Picture::kMaxPixels) {
        result.outcome = Picture::kTooLarge;
        return result;
    }
    int w = 0, h = 0;
    // Four channels are asked for whatever the file holds, so a grey or RGB picture also fills
    // width × height × 4 bytes.
    const std::unique_ptr<unsigned char, StbFree> pixels(
        stbi_load_from_memory(bytes, size, &w, &h, &channels, 4));
    // A decode whose size differs from the header's was not measured against the limits, so it is
    // dropped.
    if (!pixels || w != width || h != height) return result;
    result.rgba.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(w) * h * 4);
    result.width = w;
    result.height = h;
    result.outcome = Picture::kMade;
    return result;
}

Picture PictureFromResourceFile(const std::string& name, const ResourcePlaces& places) {
    const std::optional<std::string> bytes = ReadResourceFile(name, places);
    return bytes ? DecodePicture(*bytes) : Picture{};
}

PictureFetcher::~PictureFetcher() {
    for (const auto& [handle, load] : m_loads) m_loader.Cancel(handle);
}

bool PictureFetcher::Fetchable(const std::string& address) {
    const std::string scheme = platform::SchemeOf(address);
    return (scheme == "https" || scheme == "http") && ovwebtools::IsAllowedServiceUrl(address);
}

bool PictureFetcher::Fetch(const std::string& address, Done done) {
    if (!Fetchable(address)) return false;
    platform::UrlLoadRequest request;
    request.url = address;
    request.timeoutSeconds = 30.0;
    const platform::LoadHandle handle = m_loader.Start(request, *this);
    m_loads[handle].done = std::move(done);
    return true;
}

void PictureFetcher::DidReceiveResponse(platform::LoadHandle load, int status, const platform::HeaderList&) {
    auto it = m_loads.find(load);
    if (it == m_loads.end()) return;
    it->second.status = status;
    // A further response for the same load starts the body afresh, so bytes of an earlier answer
    // do not mix in.
    it->second.bytes.clear();
}

void PictureFetcher::DidReceiveData(platform::LoadHandle load, const std::string& bytes) {
    auto it = m_loads.find(load);
    if (it != m_loads.end()) it->second.bytes += bytes;
}

void PictureFetcher::DidFinish(platform::LoadHandle load) {
    auto it = m_loads.find(load);
    if (it == m_loads.end()) return;
    // Outside 200 to 299 the body is not decoded, even if it holds a picture.
    const bool ok = it->second.status >= 200 && it->second.status < 300;
    End(load, ok ? DecodePicture(it->second.bytes) : Picture{});
}

void PictureFetcher::DidFail(platform::LoadHandle load, const platform::WebError&) {
    End(load, Picture{});
}

void PictureFetcher::End(platform::LoadHandle load, const Picture& picture) {
    auto it = m_loads.find(load);
    if (it == m_loads.end()) return;
    // The callback is taken out and the entry erased first, so the callback may call Fetch again
    // or even destroy the fetcher; nothing of this object is used after it.
    Done done = std::move(it->second.done);
    m_loads.erase(it);
    if (done) done(picture);
}

}  // namespace ovlive2
