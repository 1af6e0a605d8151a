/*
 * Checks how a geometry turns the arrays it is given into GL buffers, attribute pointers and draw
 * calls. Commit makes the buffers for static data, BindAttributes points a program's attributes at
 * those buffers or at a per-draw copy of the dynamic arrays, and Draw issues the call. The tests
 * run on a real GL context and see the results in three ways: recorded calls, questions put to GL,
 * and the bytes of each buffer upload, which a replaced BufferData entry collects in the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "renderer/GLES20Geometry.h"
#include "renderer/GLES20StateCache.h"
#include "renderer/ShaderData.h"
#include "renderer/gl/GLCalls.h"
#include "renderer/testing/GLRecorder.h"
#include "renderer/testing/GLTestContext.h"

namespace {

using namespace kesto::video;
using test::GLRecorder;
using Calls = std::vector<std::string>;

// The constructor takes five of these storage types. The tests below show the first to be for
// positions, the second for normals, the fourth for texture coordinates and the fifth for indices.
constexpr int S = Geometry::STORAGE_STATIC;
constexpr int D = Geometry::STORAGE_DYNAMIC;

// Captures the bytes of every glBufferData call, then forwards it.
std::vector<std::vector<std::uint8_t>>* g_uploads = nullptr;
// A GL entry is a plain function and cannot carry a pointer to the fixture, hence the global. It
// forwards through Native() and not through the table, where it would find itself again. The
// upload must come with size readable bytes, since they are copied here.
void CaptureBufferData(gl::GLenum target, gl::GLsizeiptr size, const void* data, gl::GLenum usage) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    g_uploads->emplace_back(bytes, bytes + size);
    gl::Native().BufferData(target, size, data, usage);
}

// How the recorder shows a pointer argument: null or not.
const void* const kNull = nullptr;
// Any non-null address will do. With a buffer bound, GL reads this argument as a byte offset, so
// kNull means offset 0 and kPtr any other offset.
const void* const kPtr = &kNull;

ShaderAttribute Attribute(int location, int semantic, bool used = true) {
    ShaderAttribute a;
    a.isUsed = used;
    a.location = location;
    a.semantic = semantic;
    return a;
}

// The buffer an attribute reads from (0: memory given by pointer).
int BufferOf(std::uint32_t location) {
    // Starts at -1 so that a failed query cannot pass for 0. GL notes the bound array buffer in
    // the attribute when the pointer is set, so a later binding does not change the answer.
    gl::GLint buffer = -1;
    gl::GetVertexAttribiv(location, gl::VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    return buffer;
}

class GeometryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The context comes first, since the number of texture units is asked from GL. The capture
        // is installed last, so it sees just what the tests upload.
        ASSERT_TRUE(m_gl.Create(8, 8)) << m_gl.Error();
        InitStateCache(QueryMaxTextureUnits());
        g_uploads = &m_uploads;
        gl::table.BufferData = &CaptureBufferData;
    }
    void TearDown() override {
        // The GL table is reset before g_uploads becomes null, because CaptureBufferData uses that
        // pointer without a check.
        gl::ResetForTests();
        g_uploads = nullptr;
        FreeStateCache();
    }

    // Lives as long as the test object, so geometries that are locals of a test body are destroyed
    // while their context still exists.
    test::GLTestContext m_gl;
    std::vector<std::vector<std::uint8_t>> m_uploads;

    // Four floats per position and two per coordinate pair. They are members because a geometry
    // keeps the address it is given, so the arrays have to outlive it.
    const float m_quadPositions[16] = {-1, -1, 0, 0, -1, 1, 0, 0, 1, 1, 0, 0, 1, -1, 0, 0};
    const float m_quadUVs[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    const std::uint16_t m_quadIndices[6] = {0, 2, 1, 0, 3, 2};
    const std::uint32_t m_colors[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
};

// The geometry refers to the caller's arrays and is returned without a Commit, so no buffers exist
// until the caller asks for them.
std::unique_ptr<GLES20Geometry> FullScreenQuad(const float* positions, const float* uvs,
                                               const std::uint16_t* indices) {
    auto g = std::make_unique<GLES20Geometry>(S, S, S, D, S);
    g->SetArrays(Geometry::ARRAY_POSITIONS | Geometry::ARRAY_TEXCOORDS0);
    g->SetVertexCount(4);
    g->SetPositions(positions);
    g->SetTexCoords(0, uvs);
    g->SetPrimitiveType(Geometry::PRIMITIVE_TRIANGLES);
    g->SetIndexType(Geometry::INDEX_LIST);
    g->SetIndexCount(6);
    g->SetIndices(indices);
    return g;
}

// A draw's arrays given by pointer reach the driver copied into a buffer of
// the geometry's own: a driver that reads them later (or around them) never
// reads memory the engine has reused since.
TEST_F(GeometryTest, StaticArraysInterleaveAndDynamicOnesAreCopiedForTheDraw) {
    // The driver's full-screen quad: static positions, dynamic coordinates.
    auto quad = FullScreenQuad(m_quadPositions, m_quadUVs, m_quadIndices);
    quad->Commit();
    ASSERT_NE(quad->GetVertexBuffer(), 0u);
    ASSERT_NE(quad->GetIndexBuffer(), 0u);
    // The layout reserves room for the dynamic coordinates too: 16 bytes of position and 8 of
    // coordinates make 24, with the coordinates at offset 16. An array that is not in the mask
    // reports -1.
    EXPECT_EQ(quad->GetStride(), 24);
    EXPECT_EQ(quad->GetPositionsOffset(), 0);
    EXPECT_EQ(quad->GetTexCoordsOffset(0), 16);
    EXPECT_EQ(quad->GetColorsOffset(), -1);
    ASSERT_EQ(m_uploads.size(), 2u);
    // Four vertices of 24 bytes come first, then six 16-bit indices, 12 bytes. Copying from byte
    // 24 gives the second vertex: position (-1, 1, 0, 0), then coordinates (0, 1).
    ASSERT_EQ(m_uploads[0].size(), 4u * 24);
    float second[6];
    std::memcpy(second, m_uploads[0].data() + 24, sizeof(second));
    EXPECT_EQ(std::vector<float>(second, second + 6), (std::vector<float>{-1, 1, 0, 0, 0, 1}));
    EXPECT_EQ(m_uploads[1].size(), 12u);

    const ShaderAttribute attributes[] = {Attribute(0, ShaderAttribute::SEMANTIC_POSITIONS),
                                          Attribute(4, ShaderAttribute::SEMANTIC_UV0)};
    std::vector<std::uint32_t> enabled;
    Calls calls;
    {
        // The recorder lives in its own block, so recording has ended before BufferOf puts its
        // questions to GL. The calls are copied out because they go with it.
        GLRecorder recorder;
        quad->BindAttributes(attributes, 2, enabled);
        calls = recorder.Calls();
    }
    EXPECT_EQ(std::count(calls.begin(), calls.end(),
                         GLRecorder::Call("VertexAttribPointer", 4, 2, gl::FLOAT, 0, 0, kNull)),
              1)
        << "the coordinates start the copy";
    ASSERT_GE(calls.size(), 2u);
    // The static positions come first, from the interleaved buffer with its stride of 24. What
    // happens between these two calls and the last one is left open, since the copy is uploaded
    // there.
    EXPECT_EQ(Calls(calls.begin(), calls.begin() + 2),
              (Calls{GLRecorder::Call("VertexAttribPointer", 0, 4, gl::FLOAT, 0, 24, kNull),
                     GLRecorder::Call("EnableVertexAttribArray", 0)}));
    EXPECT_EQ(calls.back(), GLRecorder::Call("EnableVertexAttribArray", 4));
    EXPECT_EQ(BufferOf(0), static_cast<int>(quad->GetVertexBuffer()));
    EXPECT_GT(BufferOf(4), 0) << "the coordinates were handed over by pointer";
    // Both attributes start at offset 0, so the recorded calls alone cannot tell the buffers
    // apart. GL has to say that the coordinates come from a second one.
    EXPECT_NE(BufferOf(4), static_cast<int>(quad->GetVertexBuffer()));
    // BindAttributes reports the locations it enabled, so that the caller can disable them after
    // the draw.
    EXPECT_EQ(enabled, (std::vector<std::uint32_t>{0, 4}));
}

// Each draw copies the vertices it reaches from the arrays given by pointer
// (up to the largest index, or the count drawn without indices), one array
// after another at 16-byte boundaries, into the geometry's own buffer.
TEST_F(GeometryTest, ArraysGivenByPointerAreCopiedForEachDraw) {
    // The largest index is 2, so vertices 0 to 2 are copied, three of the four. The order of the
    // indices does not matter.
    const std::uint16_t upToTwo[3] = {2, 0, 1};
    const struct Case {
        const char* what;
        const std::uint16_t* indices;
        std::uint32_t count;
        std::size_t vertices;
    } cases[] = {
        {"the quad's six indices", m_quadIndices, 6, 4},
        {"three indices up to 2", upToTwo, 3, 3},
        {"two vertices drawn without indices", nullptr, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With dynamic arrays throughout, the test goes straight to BindAttributes without a
        // Commit.
        GLES20Geometry g(D, D, D, D, D);
        g.SetArrays(Geometry::ARRAY_POSITIONS | Geometry::ARRAY_COLORS | Geometry::ARRAY_TEXCOORDS0);
        g.SetVertexCount(4);
        // Without indices this number is the count of vertices to draw, so the third case copies
        // two.
        g.SetIndexCount(c.count);
        g.SetIndices(c.indices);
        g.SetPositions(m_quadPositions);
        g.SetColors(m_colors);
        g.SetTexCoords(0, m_quadUVs);
        const ShaderAttribute attributes[] = {Attribute(0, ShaderAttribute::SEMANTIC_POSITIONS),
                                              Attribute(3, ShaderAttribute::SEMANTIC_COLORS),
                                              Attribute(7, ShaderAttribute::SEMANTIC_UV0)};
        m_uploads.clear();
        std::vector<std::uint32_t> enabled;
        g.BindAttributes(attributes, 3, enabled);
        for (const std::uint32_t location : {0u, 3u, 7u}) {
            SCOPED_TRACE(location);
            EXPECT_GT(BufferOf(location), 0) << "an array was handed over by pointer";
        }
        // Builds the expected bytes of one array, filled up to the next multiple of 16: 12 bytes
        // of colours become 16, and 24 bytes of coordinates become 32.
        const auto part = [](const void* array, std::size_t bytes) {
            std::vector<std::uint8_t> out(static_cast<const std::uint8_t*>(array),
                                          static_cast<const std::uint8_t*>(array) + bytes);
            out.resize((bytes + 15) / 16 * 16);
            return out;
        };
        std::vector<std::uint8_t> block = part(m_quadPositions, c.vertices * 16);
        for (const std::vector<std::uint8_t>& next :
             {part(m_colors, c.vertices * 4), part(m_quadUVs, c.vertices * 8)})
            block.insert(block.end(), next.begin(), next.end());
        // The three arrays travel in a single upload. For three vertices that is 48 + 16 + 32 = 96
        // bytes.
        ASSERT_EQ(m_uploads.size(), 1u);
        // The padding's bytes are the geometry's business: only the arrays' are compared.
        std::vector<std::uint8_t> uploaded = m_uploads[0];
        ASSERT_EQ(uploaded.size(), block.size());
        // Pairs of start and length that leave out the padding. For three vertices they are 0 and
        // 48, 48 and 12, 64 and 24.
        for (const auto& [from, bytes] :
             {std::pair<std::size_t, std::size_t>{0, c.vertices * 16},
              {(c.vertices * 16 + 15) / 16 * 16, c.vertices * 4},
              {(c.vertices * 16 + 15) / 16 * 16 + (c.vertices * 4 + 15) / 16 * 16, c.vertices * 8}})
            EXPECT_TRUE(
                std::equal(block.begin() + from, block.begin() + from + bytes, uploaded.begin() + from));
        // The context is shared by the cases, so an attribute left enabled would carry over into
        // the next one, after its geometry is gone.
        for (const std::uint32_t location : enabled) gl::DisableVertexAttribArray(location);
    }
}

TEST_F(GeometryTest, ThePaintersDynamicGeometryGetsOnlyAnIndexBuffer) {
    GLES20Geometry g(D, D, D, D, S);
    g.SetArrays(Geometry::ARRAY_POSITIONS | Geometry::ARRAY_COLORS | Geometry::ARRAY_TEXCOORDS0);
    g.SetVertexCount(4);
    g.SetIndexCount(6);
    g.SetIndices(m_quadIndices);
    // Each vertex array is dynamic, so there is nothing to interleave and no vertex buffer is
    // made. The indices are static and get theirs. The vertex arrays may be given after the
    // Commit, as the painter's change from draw to draw.
    g.Commit();
    EXPECT_EQ(g.GetVertexBuffer(), 0u);
    EXPECT_NE(g.GetIndexBuffer(), 0u);

    g.SetPositions(m_quadPositions);
    g.SetColors(m_colors);
    g.SetTexCoords(0, m_quadUVs);
    // A program reading unit 3 gets unit 0's coordinates.
    const ShaderAttribute attributes[] = {
        Attribute(0, ShaderAttribute::SEMANTIC_POSITIONS), Attribute(3, ShaderAttribute::SEMANTIC_COLORS),
        Attribute(7, ShaderAttribute::SEMANTIC_UV0 + 3), Attribute(1, ShaderAttribute::SEMANTIC_NORMALS),
        Attribute(5, ShaderAttribute::SEMANTIC_UV0, false)};
    std::vector<std::uint32_t> enabled;
    GLRecorder recorder(false);
    g.BindAttributes(attributes, 5, enabled);
    // Five attributes go in and three are set: the geometry has no normals, and the last attribute
    // is not used by the program.
    EXPECT_EQ(recorder.Count("VertexAttribPointer"), 3u);
    // One block: the positions, then the colours, then the coordinates.
    const auto bytes = [](const Calls& calls, std::size_t at) { return calls.size() > at ? calls[at] : ""; };
    // The list ends with a pointer call and an enable call for each attribute, so the colours'
    // pointer is fourth from the end and the coordinates' is second. Four positions take 64 bytes,
    // which puts the colours at 64 and the coordinates at 80, both non-null.
    EXPECT_EQ(bytes(recorder.Calls(), recorder.Calls().size() - 4),
              GLRecorder::Call("VertexAttribPointer", 3, 4, gl::UNSIGNED_BYTE, 1, 0, kPtr));
    EXPECT_EQ(bytes(recorder.Calls(), recorder.Calls().size() - 2),
              GLRecorder::Call("VertexAttribPointer", 7, 2, gl::FLOAT, 0, 0, kPtr));
    EXPECT_EQ(enabled, (std::vector<std::uint32_t>{0, 3, 7}));

    recorder.Clear();
    // With the cache emptied the geometry cannot assume its index buffer is bound and has to bind
    // it. The null in DrawElements is then offset 0 in that buffer.
    InvalidateStateCache();  // as at the start of a frame
    g.Draw();
    EXPECT_EQ(recorder.Calls(),
              (Calls{GLRecorder::Call("BindBuffer", gl::ELEMENT_ARRAY_BUFFER, g.GetIndexBuffer()),
                     GLRecorder::Call("DrawElements", gl::TRIANGLES, 6, gl::UNSIGNED_SHORT, kNull)}));
    // The binding is cached: the next draw binds nothing.
    recorder.Clear();
    g.Draw();
    EXPECT_EQ(recorder.Count("BindBuffer"), 0u);
}

TEST_F(GeometryTest, NormalsAndTangentsPackToSixteenBitsAndColoursCopyUnchanged) {
    // Two vertices of four floats each. The 7 in the last place is there to show that the fourth
    // component is dropped.
    const float normals[8] = {0.5f, -1.0f, 0.0f, 0.0f, 1.0f, 0.25f, -0.5f, 7.0f};
    const float positions[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::uint32_t colors[2] = {0x11223344u, 0xAABBCCDDu};
    GLES20Geometry g(S, S, S, S, S);
    g.SetArrays(Geometry::ARRAY_POSITIONS | Geometry::ARRAY_NORMALS | Geometry::ARRAY_COLORS);
    g.SetVertexCount(2);
    g.SetPositions(positions);
    g.SetNormals(normals);
    g.SetTangents(normals);
    g.SetColors(colors);
    g.Commit();
    // 16 bytes of position, 8 each for normal and tangent as four 16-bit values, and 4 for the
    // colour make 36. The tangents get their place at 24 although the mask above does not name
    // them.
    EXPECT_EQ(g.GetStride(), 16 + 8 + 8 + 4);
    EXPECT_EQ(g.GetNormalsOffset(), 16);
    EXPECT_EQ(g.GetTangentsOffset(), 24);
    EXPECT_EQ(g.GetColorsOffset(), 32);
    EXPECT_EQ(g.GetIndexBuffer(), 0u);  // no indices were given
    ASSERT_EQ(m_uploads.size(), 1u);
    const std::uint8_t* v0 = m_uploads[0].data();
    std::int16_t n[4];
    std::memcpy(n, v0 + 16, 8);
    // Each component is multiplied by 32767 and cut off toward zero: 0.5 gives 16383.5 and so
    // 16383, and -1 gives -32767.
    EXPECT_EQ(std::vector<int>(n, n + 4), (std::vector<int>{16383, -32767, 0, 0}));
    // 36 + 24 is the tangent of the second vertex. 0.25 gives 8191.75 and so 8191, and the fourth
    // value is 0 and not 7.
    std::memcpy(n, v0 + 36 + 24, 8);
    EXPECT_EQ(std::vector<int>(n, n + 4), (std::vector<int>{32767, 8191, -16383, 0}));
    std::uint32_t c;
    std::memcpy(&c, v0 + 36 + 32, 4);
    EXPECT_EQ(c, 0xAABBCCDDu);

    const ShaderAttribute attributes[] = {Attribute(1, ShaderAttribute::SEMANTIC_NORMALS),
                                          Attribute(3, ShaderAttribute::SEMANTIC_COLORS)};
    std::vector<std::uint32_t> enabled;
    GLRecorder recorder(false);
    g.BindAttributes(attributes, 2, enabled);
    // Everything is static, so both pointers are offsets into the one buffer, 16 and 32, with a
    // stride of 36. No BindBuffer is expected, as the buffer counts as bound since the Commit.
    EXPECT_EQ(recorder.Calls(),
              (Calls{GLRecorder::Call("VertexAttribPointer", 1, 4, gl::SHORT, 1, 36, kPtr),
                     GLRecorder::Call("EnableVertexAttribArray", 1),
                     GLRecorder::Call("VertexAttribPointer", 3, 4, gl::UNSIGNED_BYTE, 1, 36, kPtr),
                     GLRecorder::Call("EnableVertexAttribArray", 3)}));
}

TEST_F(GeometryTest, DrawModesFollowPrimitiveAndIndexType) {
    // The index type is kept as an int so that a case can also hold 0, which is neither list nor
    // strip. In GL, 0 is also the value of POINTS, but no case expects points, so it can mark a
    // draw that sends nothing.
    struct Case {
        Geometry::PrimitiveTypeEnum primitive;
        int indexType;
        gl::GLenum mode;  // 0: nothing is drawn
    };
    const Case cases[] = {
        {Geometry::PRIMITIVE_TRIANGLES, Geometry::INDEX_LIST, gl::TRIANGLES},
        {Geometry::PRIMITIVE_TRIANGLES, Geometry::INDEX_STRIP, gl::TRIANGLE_STRIP},
        {Geometry::PRIMITIVE_LINES, Geometry::INDEX_LIST, gl::LINES},
        {Geometry::PRIMITIVE_LINES, Geometry::INDEX_STRIP, gl::LINE_STRIP},
        {Geometry::PRIMITIVE_LINES, 0, 0},
    };
    for (const Case& c : cases) {
        GLES20Geometry g(D, D, D, D, D);
        g.SetPrimitiveType(c.primitive);
        g.SetIndexType(static_cast<Geometry::IndexTypeEnum>(c.indexType));
        // No indices are set, so each draw goes through DrawArrays. Neither Commit nor
        // BindAttributes is needed for the call to be sent.
        g.SetIndexCount(6);
        GLRecorder recorder(false);
        g.Draw();
        if (c.mode == 0) {
            EXPECT_TRUE(recorder.Calls().empty());
        } else {
            // Without indices the count is a vertex count.
            EXPECT_EQ(recorder.Calls(), (Calls{GLRecorder::Call("DrawArrays", c.mode, 0, 6)}));
        }
    }
}

TEST_F(GeometryTest, AbsentArraysAreIgnoredAndOnlyDynamicOnesLock) {
    GLES20Geometry g(D, S, D, D, S);
    // The mask decides which arrays exist: colours and coordinates given below are dropped without
    // an error, and so is a coordinate unit as high as 9.
    g.SetArrays(Geometry::ARRAY_POSITIONS | Geometry::ARRAY_NORMALS);
    g.SetVertexCount(3);
    g.SetColors(m_colors);
    g.SetTexCoords(0, m_quadUVs);
    g.SetTexCoords(9, m_quadUVs);
    EXPECT_EQ(g.GetColors(), nullptr);
    EXPECT_EQ(g.GetTexCoords(0), nullptr);
    EXPECT_EQ(g.GetTexCoords(9), nullptr);
    EXPECT_EQ(g.LockTangents(), nullptr);  // the bit of tangents (4) is clear
    EXPECT_EQ(g.LockNormals(), nullptr);   // static
    EXPECT_EQ(g.LockColors(), nullptr);

    // Locking gives the geometry an array of its own, zero-filled, with four floats for each of
    // the three vertices. Until other positions are given, GetPositions returns it, and a second
    // lock returns the same memory.
    float* locked = g.LockPositions();
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(g.IsPositionsLocked());
    EXPECT_EQ(std::vector<float>(locked, locked + 12), std::vector<float>(12, 0.0f));
    EXPECT_EQ(g.GetPositions(), locked);
    EXPECT_EQ(g.LockPositions(), locked);
    g.Unlock();
    EXPECT_FALSE(g.IsPositionsLocked());
    // Giving an array drops the owned one.
    g.SetPositions(m_quadPositions);
    EXPECT_EQ(g.GetPositions(), m_quadPositions);
}

TEST_F(GeometryTest, AStaticSourceLendsItsArraysAndBuffers) {
    auto source = FullScreenQuad(m_quadPositions, m_quadUVs, m_quadIndices);
    // The source is committed before it is lent, so the instance finds finished buffers.
    source->Commit();
    const std::uint32_t vertexBuffer = source->GetVertexBuffer();
    const std::uint32_t indexBuffer = source->GetIndexBuffer();
    {
        GLES20Geometry instance(D, D, D, D, D);
        // The instance was made dynamic throughout, but takes the mask, the storage types and the
        // index count from the source. Static arrays are then read from the source, while dynamic
        // ones stay its own. It refers to the source by pointer, so the source has to outlive it.
        instance.SetStaticSource(source.get());
        EXPECT_EQ(instance.GetArrays(), source->GetArrays());
        EXPECT_EQ(instance.GetPositionsStorageType(), S);
        EXPECT_EQ(instance.GetTexCoordsStorageType(), D);  // dynamic in the source too
        EXPECT_EQ(instance.GetIndexCount(), 6u);
        EXPECT_EQ(instance.GetPositions(), m_quadPositions);
        EXPECT_EQ(instance.GetIndices(), m_quadIndices);
        EXPECT_EQ(instance.GetTexCoords(0), nullptr);  // dynamic: its own, none given
        // The count is taken before the Commit, so an unchanged number means the instance uploaded
        // nothing. It reports the source's buffer names and layout instead.
        const std::size_t uploads = m_uploads.size();
        instance.Commit();
        EXPECT_EQ(m_uploads.size(), uploads);  // nothing is created
        EXPECT_EQ(instance.GetVertexBuffer(), vertexBuffer);
        EXPECT_EQ(instance.GetIndexBuffer(), indexBuffer);
        EXPECT_EQ(instance.GetStride(), 24);
        EXPECT_EQ(instance.GetTexCoordsOffset(0), 16);
    }
    // The instance left the shared buffers alone.
    EXPECT_TRUE(gl::IsBuffer(vertexBuffer));
    EXPECT_TRUE(gl::IsBuffer(indexBuffer));

    GLRecorder recorder;
    source.reset();
    // One call each for the vertex and the index buffer, made by the owner. Had the instance
    // deleted them as well, the check above would have failed.
    EXPECT_EQ(recorder.Count("DeleteBuffers"), 2u);
    EXPECT_FALSE(gl::IsBuffer(vertexBuffer));
}

}  // namespace
