/*
 * Holds three technique documents as raw string literals, each an XML text with one GLES2.0 pass
 * that draws to the default render target. A document ties engine values to shader inputs by name:
 * the var entries give a semantic or a mesh stream to a name that the GLSL text below declares, so
 * a uniform or attribute must be renamed in both places. The two 2D documents share one vertex
 * transform, and the 3D one uses a full matrix.
 */
#include "renderer/BuiltinTechniques.h"

namespace kesto {
namespace video {

// The 2D projection arrives as two vec3 rows, and a dot product of each with (x, y, 1) gives clip
// x and y. A first row of (2/480, 0, -1), for example, turns x = 240 into 0. Position z passes
// straight through and w is 1. With depth test and depth write off, later draws cover earlier
// ones. The vertex colour multiplies the texel, so white leaves the texture unchanged.
const char* const kTechnique2dTexture = R"(<technique name="2dTexture" version="100">
  <pass name="pass0" target="GLES2.0">
    <rendertarget val="default"/>
    <uniforms>
      <var name="inViewProjMatrix" val="matrix.proj2d.2vec3"/>
    </uniforms>
    <attributes>
      <var name="inPos" val="mesh.positions"/>
      <var name="inUV0" val="mesh.uv0"/>
      <var name="inVtxColor" val="mesh.colors"/>
    </attributes>
    <samplers>
      <var name="texture0"/>
    </samplers>
    <renderstate version="100">
      <culling val="false"/>
      <depthTest val="false"/>
      <depthWrite val="false"/>
    </renderstate>
    <shader version="100">
      <vshader><![CDATA[
uniform highp vec3 inViewProjMatrix[2];
attribute highp vec4 inPos;
attribute mediump vec2 inUV0;
attribute lowp vec4 inVtxColor;
varying mediump vec2 vUV0;
varying lowp vec4 vColor;
void main() {
    highp vec3 p = vec3(inPos.xy, 1.0);
    gl_Position = vec4(dot(inViewProjMatrix[0], p), dot(inViewProjMatrix[1], p), inPos.z, 1.0);
    vUV0 = inUV0;
    vColor = inVtxColor;
}
]]></vshader>
      <fshader><![CDATA[
uniform lowp sampler2D texture0;
varying mediump vec2 vUV0;
varying lowp vec4 vColor;
void main() {
    gl_FragColor = vColor * texture2D(texture0, vUV0);
}
]]></fshader>
    </shader>
  </pass>
</technique>
)";

// Uses the same position transform as the textured document, but takes its colour from the vertex
// colour times the material colour, so white vertices show the plain material colour.
const char* const kTechnique2dSolid = R"(<technique name="2dSolid" version="100">
  <pass name="pass0" target="GLES2.0">
    <rendertarget val="default"/>
    <uniforms>
      <var name="inViewProjMatrix" val="matrix.proj2d.2vec3"/>
      <var name="inMaterialColor" val="material.color"/>
    </uniforms>
    <attributes>
      <var name="inPos" val="mesh.positions"/>
      <var name="inVtxColor" val="mesh.colors"/>
    </attributes>
    <samplers>
      <var name="texture0"/>
    </samplers>
    <renderstate version="100">
      <culling val="false"/>
      <depthTest val="false"/>
      <depthWrite val="false"/>
    </renderstate>
    <shader version="100">
      <vshader><![CDATA[
uniform highp vec3 inViewProjMatrix[2];
attribute highp vec4 inPos;
attribute lowp vec4 inVtxColor;
varying lowp vec4 vColor;
void main() {
    highp vec3 p = vec3(inPos.xy, 1.0);
    gl_Position = vec4(dot(inViewProjMatrix[0], p), dot(inViewProjMatrix[1], p), inPos.z, 1.0);
    vColor = inVtxColor;
}
]]></vshader>
      <fshader><![CDATA[
uniform lowp vec4 inMaterialColor;
varying lowp vec4 vColor;
void main() {
    gl_FragColor = vColor * inMaterialColor;
}
]]></fshader>
    </shader>
  </pass>
</technique>
)";

// One shader serves textured and untextured materials by branching on the texture count: above 0
// the texel alone is the result and the material colour is ignored, at 0 the material colour fills
// the mesh. The stored w of a position is replaced by 1.0.
const char* const kTechniqueDefault3d = R"(<technique name="default3d" version="100">
  <pass name="pass0" target="GLES2.0">
    <rendertarget val="default"/>
    <uniforms>
      <var name="inWorldViewProjMatrix" val="matrix.worldviewproj"/>
      <var name="inMaterialColor" val="material.color"/>
      <var name="inTextureCount" val="material.textureCount"/>
    </uniforms>
    <attributes>
      <var name="inPos" val="mesh.positions"/>
      <var name="inUV0" val="mesh.uv0"/>
    </attributes>
    <samplers>
      <var name="texture0"/>
    </samplers>
    <shader version="100">
      <vshader><![CDATA[
uniform highp mat4 inWorldViewProjMatrix;
attribute highp vec4 inPos;
attribute mediump vec2 inUV0;
varying mediump vec2 vUV0;
void main() {
    gl_Position = inWorldViewProjMatrix * vec4(inPos.xyz, 1.0);
    vUV0 = inUV0;
}
]]></vshader>
      <fshader><![CDATA[
uniform lowp vec4 inMaterialColor;
uniform mediump int inTextureCount;
uniform lowp sampler2D texture0;
varying mediump vec2 vUV0;
void main() {
    if (inTextureCount > 0) {
        gl_FragColor = texture2D(texture0, vUV0);
    } else {
        gl_FragColor = inMaterialColor;
    }
}
]]></fshader>
    </shader>
  </pass>
</technique>
)";

}  // namespace video
}  // namespace kesto
