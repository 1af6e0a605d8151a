/*
 * Turns PVR files, raw pixel images and empty render or depth storage into OpenGL texture objects,
 * and binds them with as few calls as possible. Open reads only the header and keeps the stream;
 * Load, which Bind calls on first use, maps the data and uploads it. Uploads borrow texture unit 0
 * between BeginUpload and EndUpload, which put the earlier binding and unit back so that the
 * shared state cache stays true. The m_applied members mirror the parameters of the current
 * object, so Bind sends only those that changed.
 */
#include "renderer/GLES20Texture.h"

#include <utility>

#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/video/PvrFile.h"
#include "renderer/Driver.h"
#include "renderer/GLES20StateCache.h"
#include "renderer/gl/GLCalls.h"

namespace kesto {
namespace video {

namespace {

const char kPvrtcExtension[] = "GL_IMG_texture_compression_pvrtc";

// glGetError hands out one recorded error per call, so older ones must be emptied before a later
// check can speak for its own call. The cap of 100 ends the loop even if the driver reports an
// error each time.
void DrainErrors() {
    for (int i = 0; i < 100 && gl::GetError() != gl::NO_ERROR; ++i) {
    }
}

// Without this extension a side that is not a power of two (a texture page
// sized to what it holds) samples only with its edges clamped: any other wrap
// leaves the texture incomplete and draws black.
const char kNpotExtension[] = "GL_OES_texture_npot";

bool IsPowerOfTwo(std::uint32_t v) {
    // A power of two has a single bit set: 64 & 63 is 0, while 96 & 95 is 64. Zero would pass the
    // bit test and is ruled out first.
    return v != 0 && (v & (v - 1)) == 0;
}

gl::GLenum WrapToGL(std::int32_t wrap) {
    switch (wrap) {
        case TEXTURE_WRAP_REPEAT:
            return gl::REPEAT;
        case TEXTURE_WRAP_MIRRORED_REPEAT:
            return gl::MIRRORED_REPEAT;
        default:
            return gl::CLAMP_TO_EDGE;
    }
}

// OpenGL ES 2.0 wants the internal format equal to the format, so one member serves both arguments
// of TexImage2D.
struct UploadLayout {
    gl::GLenum format;
    gl::GLenum type;
};

UploadLayout LayoutOf(std::uint32_t pixelType) {
    switch (pixelType) {
        case PVR_RGBA5551:
        case PVR_RGBA5551_B:
            return {gl::RGBA, gl::UNSIGNED_SHORT_5_5_5_1};
        case PVR_RGBA4444:
            return {gl::RGBA, gl::UNSIGNED_SHORT_4_4_4_4};
        case PVR_RGBA8888:
            return {gl::RGBA, gl::UNSIGNED_BYTE};
        case PVR_RGB565:
            return {gl::RGB, gl::UNSIGNED_SHORT_5_6_5};
        case PVR_RGB888:
            return {gl::RGB, gl::UNSIGNED_BYTE};
        case PVR_L8:
            return {gl::LUMINANCE, gl::UNSIGNED_BYTE};
        case PVR_LA88:
            return {gl::LUMINANCE_ALPHA, gl::UNSIGNED_BYTE};
        default:
            // Compressed types end here as well; Load takes their format from CompressedFormat and
            // does not use this pair.
            return {0, 0};
    }
}

gl::GLenum CompressedFormat(std::uint32_t pixelType, bool alpha) {
    // Whatever is not one of the two 2-bit types is taken as 4-bit, so call this only for
    // compressed types.
    const bool twoBits = pixelType == PVR_PVRTC2 || pixelType == PVR_PVRTC2_OLD;
    if (twoBits) return alpha ? gl::COMPRESSED_RGBA_PVRTC_2BPPV1_IMG : gl::COMPRESSED_RGB_PVRTC_2BPPV1_IMG;
    return alpha ? gl::COMPRESSED_RGBA_PVRTC_4BPPV1_IMG : gl::COMPRESSED_RGB_PVRTC_4BPPV1_IMG;
}

// Deleting a texture unbinds it from every unit: the cache must not go on
// believing it bound, or a later texture that gets the same name would be
// taken as bound already.
void DeleteTextureObject(std::uint32_t& name) {
    if (name == 0) return;
    GLES20StateBlock& applied = GetAppliedState();
    for (std::uint32_t i = 0; applied.units != nullptr && i < GetStateCacheUnitCount(); ++i) {
        if (applied.units[i].texture == name) applied.units[i].texture = 0;
    }
    gl::DeleteTextures(1, &name);
    // Clearing the caller's variable makes a second delete do nothing and tells Load to generate a
    // new object.
    name = 0;
}

// Raw images: their pixel type, upload layout and bytes per pixel.
bool RawLayout(std::uint32_t pixelType, UploadLayout& layout, std::uint32_t& bytesPerPixel, bool& alpha) {
    switch (pixelType) {
        case PVR_RGBA4444:
            layout = {gl::RGBA, gl::UNSIGNED_SHORT_4_4_4_4};
            bytesPerPixel = 2;
            alpha = true;
            return true;
        case PVR_RGBA8888:
            layout = {gl::RGBA, gl::UNSIGNED_BYTE};
            bytesPerPixel = 4;
            alpha = true;
            return true;
        case PVR_RGB888:
            layout = {gl::RGB, gl::UNSIGNED_BYTE};
            bytesPerPixel = 3;
            alpha = false;
            return true;
        default:
            // The outputs are left unwritten, so the caller must not use them after false.
            return false;
    }
}

}  // namespace

// Takes ownership of the image description, which the destructor deletes.
GLES20Texture::GLES20Texture(RawImageInfo* image) : m_image(image) {}

GLES20Texture::~GLES20Texture() {
    Unload();
    delete m_image;
    m_image = nullptr;
}

bool GLES20Texture::Open(stream::IStream* stream) {
    core::MemTagScope tag("Textures");
    DrainErrors();
    // Load fails without this pointer, so the stream has to stay alive for later loads and
    // reloads.
    m_stream = stream;
    // A raw image has no header; its size comes from the description and the stream is not read
    // until LoadRaw.
    if (m_image != nullptr) {
        hasMipmaps = false;
        isCubeMap = false;
        fullSize[0] = m_image->width;
        fullSize[1] = m_image->height;
        SetSize(m_image->width, m_image->height);
        headerValid = true;
        return true;
    }
    if (stream == nullptr) return false;

    stream->Start();
    stream->SeekBeg(0);
    const std::uint64_t fileSize = stream->Size();
    // The size is checked before mapping, so a file shorter than a header is rejected without
    // being read.
    const std::uint8_t* bytes = fileSize >= kPvrHeaderSize ? stream->Map(kPvrHeaderSize, false) : nullptr;
    PvrHeader header;
    bool ok = bytes != nullptr && ReadPvrHeader(bytes, kPvrHeaderSize, header);
    if (ok) {
        // A type this texture cannot upload is refused by Load, which reads nothing of it.
        const PvrFormat* format = FindPvrFormat(header.PixelType());
        if (format != nullptr && !ValidatePvrLayout(header, *format, fileSize, nullptr)) ok = false;
    }
    if (ok) {
        hasMipmaps = header.mipCount != 0;
        isCubeMap = header.IsCubeMap();
        SetSizes(header.width, header.height, header.mipCount);
        headerValid = true;
    }
    if (bytes != nullptr) stream->Unmap();
    stream->Finish();
    return ok;
}

// Selects unit 0 and binds this texture there, remembering what was bound. Errors must be drained
// beforehand, or an old one would look like a failed bind. A real failure is a name first bound as
// a 2D texture and now bound as a cube map. EndUpload has to follow even after false, because the
// unit has been switched already.
bool GLES20Texture::BeginUpload(std::uint32_t target) {
    m_savedUnit = GetRequestedState().activeUnit;
    gl::ActiveTexture(gl::TEXTURE0);
    m_savedBinding = 0;
    gl::GetIntegerv(target == gl::TEXTURE_CUBE_MAP ? gl::TEXTURE_BINDING_CUBE_MAP : gl::TEXTURE_BINDING_2D,
                    &m_savedBinding);
    gl::BindTexture(target, m_glName);
    return gl::GetError() == gl::NO_ERROR;
}

void GLES20Texture::EndUpload(std::uint32_t target) {
    // The binding goes back on the target it was saved from, the cube map's included.
    gl::BindTexture(target, static_cast<gl::GLuint>(m_savedBinding));
    // The unit is switched back only after the binding, which has to be restored while unit 0 is
    // still active. The cache's entry for unit 0 needs no update, since its binding is as before.
    gl::ActiveTexture(gl::TEXTURE0 + m_savedUnit);
    GetAppliedState().activeUnit = m_savedUnit;
}

void GLES20Texture::ResetAppliedValues() {
    // Forgets what was sent to the previous object, so the next Bind sends wrap and filter again.
    // Anisotropy is set to 1 because that is what a new object starts with.
    m_appliedWrapS = -1;
    m_appliedWrapT = -1;
    m_appliedFilter = -1;
    m_appliedAnisotropy = 1.0f;
    // The opposite of what Bind wants, so the next Bind sets the filters.
    m_appliedMipmaps = !(mipmapsEnabled && hasMipmaps);
}

// Returns the OpenGL name, or -1 when the data is missing, malformed or unsupported or the bind
// failed. If OpenGL rejects the upload itself, the result is 0 and the texture still counts as
// loaded, so Bind does not repeat the attempt on every draw.
int GLES20Texture::Load() {
    core::MemTagScope tag("Textures");
    DrainErrors();
    // Unload also zeroes m_memoryFootprint, which the upload below only adds to.
    if (m_loaded) Unload();
    if (m_image != nullptr) return LoadRaw();
    if (m_stream == nullptr) return -1;

    stream::IStream* in = m_stream;
    in->Start();
    in->SeekBeg(0);
    const std::uint32_t fileSize = in->Size();
    // The whole file stays mapped until the last level is uploaded; OpenGL has copied the pixels
    // by the time each upload call returns.
    const std::uint8_t* bytes = fileSize >= kPvrHeaderSize ? in->Map(fileSize, false) : nullptr;
    int result = -1;
    PvrHeader h;
    const PvrFormat* format = nullptr;
    if (bytes != nullptr && ReadPvrHeader(bytes, fileSize, h)) {
        hasMipmaps = h.mipCount != 0;
        isCubeMap = h.IsCubeMap();
        hasAlpha = false;
        format = FindPvrFormat(h.PixelType());
    }
    const Driver* driver = System::GetDriver();
    // The null test comes first because the header is filled in only when a format was looked up.
    if (format == nullptr || !ValidatePvrLayout(h, *format, fileSize, nullptr)) {
        format = nullptr;
    } else if (format->compressed &&
               (driver == nullptr || !driver->HasExtension(ci_string(kPvrtcExtension)))) {
        LogFormat(LogLevel::kWarning, "Texture %s: PVRTC data cannot be uploaded without %s", name.c_str(),
                  kPvrtcExtension);
        format = nullptr;
    }

    if (format != nullptr) {
        SetSizes(h.width, h.height, h.mipCount);
        const UploadLayout layout = LayoutOf(h.PixelType());
        // Compressed formats share one pixel type with and without alpha, so the header flag
        // decides; for the others the format itself does.
        hasAlpha = format->compressed ? (h.flags & kPvrFlagAlpha) != 0 : format->alpha;
        m_glFormat = format->compressed ? CompressedFormat(h.PixelType(), hasAlpha) : layout.format;

        // A name can be left over from an attempt whose bind failed, and is then used again.
        if (m_glName == 0) gl::GenTextures(1, &m_glName);
        const gl::GLenum target = isCubeMap ? gl::TEXTURE_CUBE_MAP : gl::TEXTURE_2D;
        if (!BeginUpload(target)) {
            // The object is kept for the next attempt; the texture stays unloaded.
            EndUpload(target);
        } else {
            gl::GLint alignment = 4;
            gl::GetIntegerv(gl::UNPACK_ALIGNMENT, &alignment);
            // Rows in the file are packed without padding. With an alignment of 4, a 3-pixel
            // RGB888 row of 9 bytes would be read as 12 and the image would shear. The old value
            // is put back after the upload, as it applies to all textures.
            if (alignment != 1) gl::PixelStorei(gl::UNPACK_ALIGNMENT, 1);
            gl::TexParameteri(target, gl::TEXTURE_WRAP_S, gl::CLAMP_TO_EDGE);
            gl::TexParameteri(target, gl::TEXTURE_WRAP_T, gl::CLAMP_TO_EDGE);
            // A new object's default minifying filter reads mipmaps, which would leave a texture
            // with a single level incomplete. These are starting values; the next Bind replaces
            // them with the texture's own settings.
            if (hasMipmaps) {
                gl::TexParameteri(target, gl::TEXTURE_MIN_FILTER, gl::LINEAR_MIPMAP_LINEAR);
                gl::TexParameteri(target, gl::TEXTURE_MAG_FILTER, gl::LINEAR);
            } else {
                gl::TexParameteri(target, gl::TEXTURE_MIN_FILTER, gl::NEAREST);
                gl::TexParameteri(target, gl::TEXTURE_MAG_FILTER, gl::NEAREST);
            }
            // Keeps an error from the parameter calls from being counted as a failed upload below.
            DrainErrors();

            // Capped so that at least the smallest level is uploaded: with a mipCount of 3 there
            // are 4 levels, and a skip of 5 becomes 3, leaving the last one as level 0.
            const std::uint32_t skip = static_cast<std::uint32_t>(skipMipLevels) < h.mipCount
                                           ? static_cast<std::uint32_t>(skipMipLevels)
                                           : h.mipCount;
            bool failed = false;
            // Each surface starts dataLength bytes after the one before. The cube face targets are
            // consecutive, so the surfaces are taken in the order +X, -X, +Y, -Y, +Z, -Z.
            for (std::uint32_t f = 0; f < h.surfaceCount; ++f) {
                const std::uint8_t* data =
                    bytes + kPvrHeaderSize + static_cast<std::uint64_t>(f) * h.dataLength;
                std::uint32_t w = h.width;
                std::uint32_t ht = h.height;
                // mipCount does not include the base image, hence the extra round. With a skip of
                // 1, round 1 gives level -1 and is passed over, and round 2 becomes OpenGL's level
                // 0.
                for (std::uint32_t i = 1; i <= h.mipCount + 1; ++i) {
                    const std::uint64_t levelBytes = PvrLevelBytes(*format, h.bitsPerPixel, w, ht);
                    const std::int32_t level =
                        static_cast<std::int32_t>(i - 1) - static_cast<std::int32_t>(skip);
                    if (level >= 0) {
                        const gl::GLenum faceTarget =
                            isCubeMap ? gl::TEXTURE_CUBE_MAP_POSITIVE_X + f : gl::TEXTURE_2D;
                        if (format->compressed) {
                            m_memoryFootprint += static_cast<std::uint32_t>(levelBytes);
                            gl::CompressedTexImage2D(
                                faceTarget, level, m_glFormat, static_cast<gl::GLsizei>(w),
                                static_cast<gl::GLsizei>(ht), 0, static_cast<gl::GLsizei>(levelBytes), data);
                        } else {
                            m_memoryFootprint += w * format->bytesPerPixel * ht;
                            gl::TexImage2D(faceTarget, level, static_cast<gl::GLint>(layout.format),
                                           static_cast<gl::GLsizei>(w), static_cast<gl::GLsizei>(ht), 0,
                                           layout.format, layout.type, data);
                        }
                        if (gl::GetError() != gl::NO_ERROR) {
                            failed = true;
                            if (format->compressed && w != ht) {
                                LogFormat(LogLevel::kWarning,
                                          "glCompressedTexImage2D failed possibly because the texture is not "
                                          "square");
                            }
                            // Leaves this surface only; the next one is still tried, but the
                            // texture stays marked as failed.
                            break;
                        }
                    }
                    // Skipped levels advance the pointer and halve the sides too, since their
                    // bytes are in the file. Sides stop at 1: 8x2 goes to 4x1, 2x1 and 1x1.
                    data += levelBytes;
                    w = w >> 1 < 1 ? 1 : w >> 1;
                    ht = ht >> 1 < 1 ? 1 : ht >> 1;
                }
            }

            if (alignment != 1) gl::PixelStorei(gl::UNPACK_ALIGNMENT, alignment);
            // Deleting a bound texture resets the binding to 0, so this comes before EndUpload
            // restores the saved one. It also clears m_glName, which makes the result below 0.
            if (failed) {
                SetSize(0, 0);
                DeleteTextureObject(m_glName);
            }
            EndUpload(target);
            m_loaded = true;
            // Unload takes off the same m_memoryFootprint, so the member must not change while the
            // texture is loaded.
            core::MemTagAddBytes(static_cast<int>(m_memoryFootprint));
            ResetAppliedValues();
            result = static_cast<int>(m_glName);
        }
    }

    if (bytes != nullptr) in->Unmap();
    in->Finish();
    return result;
}

// Uploads one level of tightly packed pixels from the start of the stream. Return values and the
// treatment of a rejected upload match Load.
int GLES20Texture::LoadRaw() {
    if (m_stream == nullptr) return -1;
    UploadLayout layout = {0, 0};
    std::uint32_t bytesPerPixel = 0;
    bool alpha = false;
    // Tested before the stream is started, so this return needs no matching Finish.
    if (!RawLayout(m_image->pixelType, layout, bytesPerPixel, alpha)) return -1;

    stream::IStream* in = m_stream;
    in->Start();
    in->SeekBeg(0);
    const std::uint32_t streamSize = in->Size();
    // Widened before multiplying: 65536 x 65536 x 4 would wrap to 0 in 32 bits and pass for an
    // empty image. Once the result is known to fit the stream size, the cast back to 32 bits loses
    // nothing.
    const std::uint64_t needed = static_cast<std::uint64_t>(m_image->width) * m_image->height * bytesPerPixel;
    // The pixels must all be there: the upload reads width x height of them.
    const std::uint8_t* pixels =
        needed != 0 && needed <= streamSize ? in->Map(static_cast<std::uint32_t>(needed), false) : nullptr;
    int result = -1;
    if (pixels != nullptr) {
        hasAlpha = alpha;
        m_glFormat = layout.format;
        if (m_glName == 0) gl::GenTextures(1, &m_glName);
        if (!BeginUpload(gl::TEXTURE_2D)) {
            EndUpload(gl::TEXTURE_2D);
        } else {
            gl::GLint alignment = 4;
            gl::GetIntegerv(gl::UNPACK_ALIGNMENT, &alignment);
            if (alignment != 1) gl::PixelStorei(gl::UNPACK_ALIGNMENT, 1);
            gl::TexParameteri(gl::TEXTURE_2D, gl::TEXTURE_WRAP_S, gl::CLAMP_TO_EDGE);
            gl::TexParameteri(gl::TEXTURE_2D, gl::TEXTURE_WRAP_T, gl::CLAMP_TO_EDGE);
            gl::TexParameteri(gl::TEXTURE_2D, gl::TEXTURE_MIN_FILTER, gl::NEAREST);
            gl::TexParameteri(gl::TEXTURE_2D, gl::TEXTURE_MAG_FILTER, gl::NEAREST);
            DrainErrors();
            m_memoryFootprint += static_cast<std::uint32_t>(needed);
            gl::TexImage2D(gl::TEXTURE_2D, 0, static_cast<gl::GLint>(layout.format),
                           static_cast<gl::GLsizei>(m_image->width),
                           static_cast<gl::GLsizei>(m_image->height), 0, layout.format, layout.type, pixels);
            const bool failed = gl::GetError() != gl::NO_ERROR;
            if (alignment != 1) gl::PixelStorei(gl::UNPACK_ALIGNMENT, alignment);
            if (failed) {
                SetSize(0, 0);
                DeleteTextureObject(m_glName);
            }
            EndUpload(gl::TEXTURE_2D);
            m_loaded = true;
            core::MemTagAddBytes(static_cast<int>(m_memoryFootprint));
            ResetAppliedValues();
            result = static_cast<int>(m_glName);
        }
        in->Unmap();
    }
    in->Finish();
    return result;
}

// Drops the OpenGL object but keeps the stream and the image description, so Load can bring the
// texture back. Calling it twice does no harm, as the name and the footprint are 0 by then.
void GLES20Texture::Unload() {
    core::MemTagScope tag("Textures");
    DeleteTextureObject(m_glName);
    core::MemTagRemoveBytes(static_cast<int>(m_memoryFootprint));
    m_loaded = false;
    m_memoryFootprint = 0;
}

void GLES20Texture::Bind(std::uint32_t unit) {
    MarkUsed();
    // Has to precede the choice of target, because Load sets isCubeMap from the header and creates
    // the name.
    if (!m_loaded) Load();

    const gl::GLenum target = isCubeMap ? gl::TEXTURE_CUBE_MAP : gl::TEXTURE_2D;
    GLES20StateBlock& applied = GetAppliedState();
    if (SelectRequestedUnit(unit)) {
        GLES20TextureUnitState* requested = GetCurrentUnitEntry();
        requested->isCubeMap = isCubeMap ? 1 : 0;
        requested->texture = m_glName;
        // The unit is made active even when the texture is already bound to it, since the
        // parameter calls below act on whatever the active unit holds.
        if (applied.activeUnit != unit) {
            gl::ActiveTexture(gl::TEXTURE0 + unit);
            applied.activeUnit = unit;
        }
        if (applied.units[unit].texture != m_glName) {
            gl::BindTexture(target, m_glName);
            applied.units[unit].texture = m_glName;
            applied.units[unit].isCubeMap = isCubeMap ? 1 : 0;
        }
    } else {
        // A unit outside the cache's tables is bound directly.
        gl::ActiveTexture(gl::TEXTURE0 + unit);
        // No table entry exists to compare with, so this path binds each time.
        applied.activeUnit = unit;
        gl::BindTexture(target, m_glName);
    }
    // Without an object the parameters would land on the unit's default texture.
    if (m_glName == 0) return;

    const bool mips = mipmapsEnabled && hasMipmaps;
    // Covers mipmaps and filter only. Wrap modes are sent on the spot and do not set it.
    bool changed = false;
    if (m_appliedMipmaps != mips) {
        m_appliedMipmaps = mips;
        changed = true;
    }
    if (m_appliedFilter != filter) {
        m_appliedFilter = filter;
        changed = true;
    }
    if (m_appliedWrapS != wrapS || m_appliedWrapT != wrapT) {
        const Driver* device = System::GetDriver();
        // A 100x64 texture is forced to clamp when the extension is absent, while 128x64 keeps its
        // wrap mode.
        const bool clampOnly = (!IsPowerOfTwo(size[0]) || !IsPowerOfTwo(size[1])) &&
                               (device == nullptr || !device->HasExtension(ci_string(kNpotExtension)));
        const auto wrapOf = [clampOnly](std::int32_t wrap) {
            return static_cast<gl::GLint>(clampOnly ? gl::CLAMP_TO_EDGE : WrapToGL(wrap));
        };
        if (m_appliedWrapS != wrapS) {
            // Stores the wrap that was asked for, not the clamped one that may be sent; otherwise
            // a forced clamp would differ on every Bind and be sent again.
            m_appliedWrapS = wrapS;
            gl::TexParameteri(target, gl::TEXTURE_WRAP_S, wrapOf(wrapS));
        }
        if (m_appliedWrapT != wrapT) {
            m_appliedWrapT = wrapT;
            gl::TexParameteri(target, gl::TEXTURE_WRAP_T, wrapOf(wrapT));
        }
    }
    if (!changed) return;

    // Magnification never reads mipmaps, so anything but point filtering is plain linear here.
    const gl::GLenum mag = filter == TEXTURE_FILTER_POINT ? gl::NEAREST : gl::LINEAR;
    gl::GLenum min = mag;
    if (mips) {
        // Bilinear picks the nearest level and filters within it; trilinear and the anisotropic
        // filters also blend between two levels.
        min = filter == TEXTURE_FILTER_POINT      ? gl::NEAREST_MIPMAP_NEAREST
              : filter == TEXTURE_FILTER_BILINEAR ? gl::LINEAR_MIPMAP_NEAREST
                                                  : gl::LINEAR_MIPMAP_LINEAR;
    }
    gl::TexParameteri(target, gl::TEXTURE_MAG_FILTER, static_cast<gl::GLint>(mag));
    gl::TexParameteri(target, gl::TEXTURE_MIN_FILTER, static_cast<gl::GLint>(min));
    const Driver* driver = System::GetDriver();
    // The anisotropy parameter comes from an extension and would be an invalid enum on a driver
    // without it.
    if (driver != nullptr && driver->GetMaxAnisotropy() > 1.0f) {
        if (filter >= TEXTURE_FILTER_ANISOTROPIC_2 && filter <= TEXTURE_FILTER_ANISOTROPIC_16) {
            // Doubles with each step of the filter value: the lowest anisotropic filter gives 2 <<
            // 0 = 2, and one three steps above it gives 2 << 3 = 16.
            const float anisotropy = static_cast<float>(2 << (filter - TEXTURE_FILTER_ANISOTROPIC_2));
            gl::TexParameterf(target, gl::TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
            m_appliedAnisotropy = anisotropy;
        } else if (m_appliedAnisotropy != 1.0f) {
            // The object keeps the last anisotropy through a change of filter.
            gl::TexParameterf(target, gl::TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
            m_appliedAnisotropy = 1.0f;
        }
    }
}

std::uint32_t GLES20Texture::CreateStorage(const String& textureName, const std::uint32_t size2[2],
                                           std::uint32_t format, std::uint32_t type, bool allocate) {
    core::MemTagScope tag("Textures");
    // There is no file behind this texture, so it must count as loaded or Bind would call Load.
    m_loaded = true;
    headerValid = false;
    name = textureName;
    fullSize[0] = size2[0];
    fullSize[1] = size2[1];
    SetSize(size2[0], size2[1]);
    // A texture made again must not leak the object it had.
    DeleteTextureObject(m_glName);
    gl::GenTextures(1, &m_glName);
    // Only level 0 exists. This precedes the reset, which derives m_appliedMipmaps from it and so
    // makes the next Bind replace the mipmapped default filter.
    mipmapsEnabled = false;
    ResetAppliedValues();

    gl::ActiveTexture(gl::TEXTURE0);
    gl::GLint saved = 0;
    gl::GetIntegerv(gl::TEXTURE_BINDING_2D, &saved);
    gl::BindTexture(gl::TEXTURE_2D, m_glName);
    // Passing null pixels reserves the memory with undefined contents. Without allocation the
    // object has a name but no image.
    if (allocate) {
        gl::TexImage2D(gl::TEXTURE_2D, 0, static_cast<gl::GLint>(format), static_cast<gl::GLsizei>(size2[0]),
                       static_cast<gl::GLsizei>(size2[1]), 0, format, type, nullptr);
    }
    gl::BindTexture(gl::TEXTURE_2D, static_cast<gl::GLuint>(saved));
    // Other code expects the requested unit to be active, so it is selected again and noted in the
    // applied state, as EndUpload does.
    const std::uint32_t unit = GetRequestedState().activeUnit;
    gl::ActiveTexture(gl::TEXTURE0 + unit);
    GetAppliedState().activeUnit = unit;
    return m_glName;
}

std::uint32_t GLES20Texture::CreateRenderTexture(const String& textureName, const std::string& format,
                                                 const std::uint32_t size2[2]) {
    UploadLayout layout = {0, 0};
    if (format == "8888") {
        layout = {gl::RGBA, gl::UNSIGNED_BYTE};
    } else if (format == "888") {
        layout = {gl::RGB, gl::UNSIGNED_BYTE};
    } else if (format == "565") {
        layout = {gl::RGB, gl::UNSIGNED_SHORT_5_6_5};
    } else if (format == "4444") {
        layout = {gl::RGBA, gl::UNSIGNED_SHORT_4_4_4_4};
    }
    // A format text not listed above leaves 0 here; the object is then created and its name
    // returned, but no storage is allocated.
    m_glFormat = layout.format;
    return CreateStorage(textureName, size2, layout.format, layout.type, layout.format != 0);
}

std::uint32_t GLES20Texture::CreateDepthTexture(const String& textureName, const std::string& /*format*/,
                                                const std::uint32_t size2[2]) {
    // These are only stored now; CreateStorage resets the applied values, and the next Bind sends
    // them to the new object.
    wrapS = TEXTURE_WRAP_CLAMP_TO_EDGE;
    wrapT = TEXTURE_WRAP_CLAMP_TO_EDGE;
    filter = TEXTURE_FILTER_POINT;
    m_glFormat = gl::DEPTH_COMPONENT;
    return CreateStorage(textureName, size2, gl::DEPTH_COMPONENT, gl::UNSIGNED_INT, true);
}

void GLES20Texture::Swap(Texture* otherTexture) {
    if (otherTexture == nullptr || otherTexture == this) return;
    // The cast is unchecked, so the other texture must be a GLES20Texture too.
    auto* other = static_cast<GLES20Texture*>(otherTexture);
    std::swap(name, other->name);
    std::swap(m_stream, other->m_stream);
    std::swap(m_loaded, other->m_loaded);
    std::swap(headerValid, other->headerValid);
    std::swap(hasMipmaps, other->hasMipmaps);
    std::swap(isCubeMap, other->isCubeMap);
    std::swap(hasAlpha, other->hasAlpha);
    std::swap(wrapS, other->wrapS);
    std::swap(wrapT, other->wrapT);
    std::swap(filter, other->filter);
    std::swap(mipmapsEnabled, other->mipmapsEnabled);
    std::swap(skipMipLevels, other->skipMipLevels);
    std::swap(size, other->size);
    std::swap(fullSize, other->fullSize);
    std::swap(invSize, other->invSize);
    // The applied values describe the OpenGL object, so they must travel with m_glName, or Bind
    // would skip parameters the object does not have. No OpenGL call is needed, and the cache
    // stays right because it tracks names, not texture instances.
    std::swap(m_appliedWrapS, other->m_appliedWrapS);
    std::swap(m_appliedWrapT, other->m_appliedWrapT);
    std::swap(m_appliedFilter, other->m_appliedFilter);
    std::swap(m_appliedMipmaps, other->m_appliedMipmaps);
    std::swap(m_appliedAnisotropy, other->m_appliedAnisotropy);
    std::swap(m_glName, other->m_glName);
    // Moves with the object so that each Unload subtracts the bytes that were counted for it.
    std::swap(m_memoryFootprint, other->m_memoryFootprint);
    std::swap(m_glFormat, other->m_glFormat);
}

}  // namespace video
}  // namespace kesto
