/*
 * Checks call by call that the state cache sends OpenGL just the state that differs from what it
 * last applied. A test fills a GLES20RenderState, calls Apply and then FlushStateCache, and
 * compares the calls listed by a GLRecorder with the expected ones, order included; some tests
 * also read the values back from OpenGL. The cache is reached through free functions and is shared
 * state, so the fixture sets it up for each test and frees it afterwards. InvalidateStateCache
 * makes the cache send its state again, apart from stencil.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "renderer/GLES20RenderState.h"
#include "renderer/GLES20StateCache.h"
#include "renderer/gl/GLCalls.h"
#include "renderer/testing/GLRecorder.h"
#include "renderer/testing/GLTestContext.h"

namespace {

using namespace kesto::video;
using test::GLRecorder;
using Calls = std::vector<std::string>;

class StateCache : public ::testing::Test {
protected:
    // The context comes first because querying the units and initialising the cache both need a
    // current one. TearDown frees the cache while m_gl, a member, still exists.
    void SetUp() override {
        ASSERT_TRUE(m_gl.Create(8, 8)) << m_gl.Error();
        InitStateCache(QueryMaxTextureUnits());
    }
    void TearDown() override { FreeStateCache(); }

    // Asks OpenGL itself, not the cache, so a check made with this shows that a call really took
    // effect.
    static gl::GLint Integer(gl::GLenum what) {
        gl::GLint value = 0;
        gl::GetIntegerv(what, &value);
        return value;
    }

    test::GLTestContext m_gl;
};

// Only blending is set here. The rest keeps the defaults seen in the expected calls below: depth
// test and depth writes on with LESS, and culling of back faces on.
GLES20RenderState Blended() {
    GLES20RenderState s;
    s.SetBlending(true);
    s.SetBlendFactors(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);
    return s;
}

TEST_F(StateCache, InitSetsTheEngineDefaultsAndCapsTheUnitsAtEight) {
    // The fixture has already initialised the cache. It is freed so that a second initialisation
    // can run under the recorder, this time with 32 units to exercise the cap.
    FreeStateCache();
    GLRecorder recorder;
    InitStateCache(32);
    EXPECT_EQ(recorder.Calls(), (Calls{
                                    GLRecorder::Call("DepthFunc", gl::LEQUAL),
                                    GLRecorder::Call("FrontFace", gl::CCW),
                                    GLRecorder::Call("DepthMask", 1),
                                    GLRecorder::Call("Enable", gl::DEPTH_TEST),
                                    GLRecorder::Call("ActiveTexture", gl::TEXTURE0),
                                }));
    EXPECT_EQ(GetStateCacheUnitCount(), kMaxTextureUnits);
    // The software renderer reports more units than the device had.
    EXPECT_GT(Integer(gl::MAX_TEXTURE_IMAGE_UNITS), 8);
    EXPECT_EQ(QueryMaxTextureUnits(), 8u);

    EXPECT_EQ(GetCurrentUnitEntry(), &GetRequestedState().units[0]);
    // Valid units are 0 to 7. Asking for 8 is refused and leaves unit 7 selected.
    EXPECT_TRUE(SelectRequestedUnit(7));
    EXPECT_EQ(GetRequestedState().activeUnit, 7u);
    EXPECT_EQ(GetCurrentUnitEntry(), &GetRequestedState().units[7]);
    EXPECT_FALSE(SelectRequestedUnit(8));
    EXPECT_EQ(GetCurrentUnitEntry(), &GetRequestedState().units[7]);

    // Initialisation has just enabled the depth test, yet the applied block still says unknown.
    // The first flush therefore sends the state whatever it is. The program is the exception here
    // and starts at 0.
    const GLES20StateBlock& a = GetAppliedState();
    EXPECT_EQ(a.depthTest, kUnknownFlag);
    EXPECT_EQ(a.blendSrcRGB, kUnknownBlendFactor);
    EXPECT_EQ(a.framebuffer, kUnknownBinding);
    EXPECT_EQ(a.program, 0u);
}

TEST_F(StateCache, ASecondIdenticalFlushIssuesNoCall) {
    for (const GLES20RenderState& state : {GLES20RenderState(), Blended()}) {
        // Invalidation guarantees that the first flush has something to send; without calls there,
        // silence on the second flush would prove nothing.
        InvalidateStateCache();
        GLRecorder recorder;
        state.Apply();
        FlushStateCache();
        EXPECT_FALSE(recorder.Calls().empty());
        recorder.Clear();
        state.Apply();
        FlushStateCache();
        EXPECT_EQ(recorder.Calls(), Calls{});
    }
}

TEST_F(StateCache, FlushSendsTheRequestAndOpenGLHoldsIt) {
    GLES20RenderState s = Blended();
    s.SetCulling(true);
    s.SetDepthWrite(false);
    s.SetFlag(RenderState::FLAG_STENCIL);
    GLRecorder recorder;
    s.Apply();
    FlushStateCache();
    // SetBlendFactors takes one pair, which goes out twice, for colour and for alpha. The stencil
    // flag alone brings its defaults with it: LEQUAL, reference 1, a full mask, and KEEP for each
    // operation on both faces.
    EXPECT_EQ(recorder.Calls(),
              (Calls{
                  GLRecorder::Call("Enable", gl::DEPTH_TEST),
                  GLRecorder::Call("DepthMask", 0),
                  GLRecorder::Call("DepthFunc", gl::LESS),
                  GLRecorder::Call("Enable", gl::CULL_FACE),
                  GLRecorder::Call("CullFace", gl::BACK),
                  GLRecorder::Call("Enable", gl::BLEND),
                  GLRecorder::Call("BlendFuncSeparate", gl::SRC_ALPHA, gl::ONE_MINUS_SRC_ALPHA, gl::SRC_ALPHA,
                                   gl::ONE_MINUS_SRC_ALPHA),
                  GLRecorder::Call("Enable", gl::STENCIL_TEST),
                  GLRecorder::Call("StencilFunc", gl::LEQUAL, 1, 0xFFFFFFFFu),
                  GLRecorder::Call("StencilOpSeparate", gl::FRONT, gl::KEEP, gl::KEEP, gl::KEEP),
                  GLRecorder::Call("StencilOpSeparate", gl::BACK, gl::KEEP, gl::KEEP, gl::KEEP),
              }));
    EXPECT_EQ(gl::IsEnabled(gl::BLEND), 1);
    EXPECT_EQ(gl::IsEnabled(gl::CULL_FACE), 1);
    EXPECT_EQ(gl::IsEnabled(gl::STENCIL_TEST), 1);
    EXPECT_EQ(Integer(gl::BLEND_SRC_RGB), static_cast<gl::GLint>(gl::SRC_ALPHA));
    EXPECT_EQ(Integer(gl::BLEND_DST_ALPHA), static_cast<gl::GLint>(gl::ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(Integer(gl::DEPTH_FUNC), static_cast<gl::GLint>(gl::LESS));
    EXPECT_EQ(Integer(gl::DEPTH_WRITEMASK), 0);
    EXPECT_EQ(Integer(gl::STENCIL_FUNC), static_cast<gl::GLint>(gl::LEQUAL));
    EXPECT_EQ(Integer(gl::STENCIL_REF), 1);
}

TEST_F(StateCache, AfterInvalidationEverythingButStencilIsSentAgain) {
    GLES20RenderState s = Blended();
    s.SetFlag(RenderState::FLAG_STENCIL);
    s.Apply();
    FlushStateCache();

    // The next frame: nothing changed, yet depth, culling and blending go out
    // again; the stencil state goes out only where it differs.
    InvalidateStateCache();
    GLRecorder recorder;
    s.Apply();
    FlushStateCache();
    // No stencil call appears, not even Enable, because invalidation keeps what the cache knows
    // about stencil and the request has not changed.
    EXPECT_EQ(recorder.Calls(),
              (Calls{
                  GLRecorder::Call("Enable", gl::DEPTH_TEST),
                  GLRecorder::Call("DepthMask", 1),
                  GLRecorder::Call("DepthFunc", gl::LESS),
                  GLRecorder::Call("Enable", gl::CULL_FACE),
                  GLRecorder::Call("CullFace", gl::BACK),
                  GLRecorder::Call("Enable", gl::BLEND),
                  GLRecorder::Call("BlendFuncSeparate", gl::SRC_ALPHA, gl::ONE_MINUS_SRC_ALPHA, gl::SRC_ALPHA,
                                   gl::ONE_MINUS_SRC_ALPHA),
              }));

    InvalidateStateCache();
    recorder.Clear();
    TiXmlDocument doc;
    // Only the function differs from what was applied, ALWAYS in place of LEQUAL, while the
    // operations stay KEEP. So StencilFunc goes out once and StencilOpSeparate not at all.
    doc.Parse(
        "<renderstate><stencil val=\"true\" func=\"always\" SFail=\"keep\" ZFail=\"keep\" pass=\"keep\"/>"
        "</renderstate>");
    // Parsing changes what the element names and leaves the rest of s alone, so blending and
    // culling are still on in the flush below.
    s.ParseXml(doc.FirstChildElement("renderstate"));
    s.Apply();
    FlushStateCache();
    EXPECT_EQ(recorder.Count("StencilFunc"), 1u);
    EXPECT_EQ(recorder.Count("StencilOpSeparate"), 0u);
    EXPECT_EQ(recorder.Count("Enable"), 3u);  // depth, culling, blending; stencil was on already
}

TEST_F(StateCache, FactorsWaitForBlendingAndCullModeForCulling) {
    // This first flush settles depth and the two switches, so that the second one differs from it
    // only in the factors and the cull face.
    GLES20RenderState off;
    off.SetBlending(false);
    off.SetCulling(false);
    off.Apply();
    FlushStateCache();
    const std::uint32_t appliedCullMode = GetAppliedState().cullFaceMode;

    // Blending off: changed factors stay unsent. Culling off: the mode stays.
    GLES20RenderState changed;
    changed.SetBlending(false);
    changed.SetBlendFactors(BLEND_ONE, BLEND_ONE);
    changed.SetCulling(false);
    TiXmlDocument doc;
    // The element has no val, so it changes the face and leaves culling off, as the empty call
    // list confirms.
    doc.Parse("<renderstate><culling face=\"front\"/></renderstate>");
    changed.ParseXml(doc.FirstChildElement("renderstate"));
    GLRecorder recorder;
    changed.Apply();
    FlushStateCache();
    EXPECT_EQ(recorder.Calls(), Calls{});
    EXPECT_EQ(GetAppliedState().cullFaceMode, appliedCullMode);
    // Still unknown, because blending has not been on since the cache was initialised and no
    // factors have been sent.
    EXPECT_EQ(GetAppliedState().blendSrcRGB, kUnknownBlendFactor);

    // The first flush with them switched on sends them.
    changed.SetBlending(true);
    changed.SetCulling(true);
    changed.Apply();
    FlushStateCache();
    // Depth is missing from the list because it already matches; only the held-back state and its
    // switches go out.
    EXPECT_EQ(recorder.Calls(), (Calls{
                                    GLRecorder::Call("Enable", gl::CULL_FACE),
                                    GLRecorder::Call("CullFace", gl::FRONT),
                                    GLRecorder::Call("Enable", gl::BLEND),
                                    GLRecorder::Call("BlendFuncSeparate", gl::ONE, gl::ONE, gl::ONE, gl::ONE),
                                }));
}

TEST_F(StateCache, ANewContextGetsTheStencilStateAgain) {
    GLES20RenderState s;
    s.SetFlag(RenderState::FLAG_STENCIL);
    s.Apply();
    FlushStateCache();

    // The context is lost and made again: OpenGL starts from its defaults.
    test::GLTestContext fresh;
    ASSERT_TRUE(fresh.Create(8, 8)) << fresh.Error();
    // Initialising again has to forget the applied stencil state, which InvalidateStateCache would
    // keep. Otherwise the cache would take the stencil test for enabled and the new context would
    // never receive it.
    InitStateCache(QueryMaxTextureUnits());
    s.Apply();
    FlushStateCache();
    // A new context has the stencil test off and the function at ALWAYS, so enabled and LEQUAL can
    // be seen here only if the calls were sent again.
    EXPECT_EQ(gl::IsEnabled(gl::STENCIL_TEST), 1);
    EXPECT_EQ(Integer(gl::STENCIL_FUNC), static_cast<gl::GLint>(gl::LEQUAL));
    EXPECT_EQ(Integer(gl::STENCIL_FAIL), static_cast<gl::GLint>(gl::KEEP));
}

}  // namespace
