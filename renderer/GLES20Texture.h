#pragma once
// The OpenGL ES 2.0 texture: what the driver's texture factory makes. Its
// pixels come from a PVR version 2 file (checked against the stream before
// anything is uploaded), from raw pixels in memory, or from nothing for
// render targets. Bind goes through the OpenGL state cache and sets only the
// sampling parameters that changed since the last bind.

#include "renderer/Texture.h"

namespace kesto {
namespace video {

class GLES20Texture : public Texture {
public:
    GLES20Texture() = default;
    // Takes ownership of `image` (null selects the file path).
    explicit GLES20Texture(RawImageInfo* image);
    // Unloads, then frees the raw image.
    ~GLES20Texture() override;

    // Reads the header (or takes the raw image's size); false for anything but
    // a well-formed PVR version 2 file whose levels all lie inside the stream.
    bool Open(stream::IStream* stream) override;
    // Uploads. The OpenGL name, 0 when an upload failed (the object is then
    // deleted), or -1 when the format cannot be uploaded here or the object
    // could not be bound; nothing is uploaded in that case.
    int Load() override;
    void Unload() override;
    std::uint32_t CreateRenderTexture(const String& name, const std::string& format,
                                      const std::uint32_t size[2]) override;
    std::uint32_t CreateDepthTexture(const String& name, const std::string& format,
                                     const std::uint32_t size[2]) override;
    std::uint32_t GetMemoryFootprint() const override { return m_memoryFootprint; }
    void Swap(Texture* other) override;
    void Bind(std::uint32_t unit) override;
    std::uint32_t GetGLName() const override { return m_glName; }

    // The OpenGL pixel format of the last upload.
    std::uint32_t GetGLFormat() const { return m_glFormat; }
    const RawImageInfo* GetImage() const { return m_image; }

private:
    int LoadRaw();
    // Binds the texture on unit 0 for an upload, keeping what was there; false on an OpenGL error.
    bool BeginUpload(std::uint32_t target);
    void EndUpload(std::uint32_t target);
    // Shared by the two render-target forms: a fresh object with storage of the given layout.
    std::uint32_t CreateStorage(const String& name, const std::uint32_t size[2], std::uint32_t format,
                                std::uint32_t type, bool allocate);
    void ResetAppliedValues();

    std::int32_t m_appliedWrapS = -1;
    std::int32_t m_appliedWrapT = -1;
    std::int32_t m_appliedFilter = -1;
    bool m_appliedMipmaps = true;
    // The anisotropy last sent (1, OpenGL's own, on a new object).
    float m_appliedAnisotropy = 1.0f;
    std::uint32_t m_glName = 0;
    std::uint32_t m_memoryFootprint = 0;
    RawImageInfo* m_image = nullptr;
    std::uint32_t m_glFormat = 0;

    // Saved around an upload.
    std::uint32_t m_savedUnit = 0;
    std::int32_t m_savedBinding = 0;
};

}  // namespace video
}  // namespace kesto
