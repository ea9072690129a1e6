// The OpenGL ES 3.0 side: shaders, buffers, the off-screen picture and the passes.
#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/world.h"
#include "engine/effects/effects.h"
#include "engine/log/log.h"
#include "engine/render/render.h"

namespace engine::render {
namespace {

// ---- Shaders -------------------------------------------------------------------------------

constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec3 aNormal0;
layout(location = 7) in vec3 aNormal1;
layout(location = 8) in vec3 aNormal2;
layout(location = 9) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(aNormal0, aNormal1, aNormal2) * aNormal;
  vColor = aColor;
  gl_Position = uViewProjection * world;
}
)";

// Lights a mesh pixel in world space. With uFlat set, the cross product of the screen derivatives
// of vWorld stands in for the normal, one per face. The normal is then turned toward the eye, so
// back faces are lit as well. Fog grows linearly from uFog.x to uFog.y and stops at 60%: with 40
// and 140, a point 90 units away gets 0.5 * 0.6 = 0.3 of the fog colour. The colour leaves
// multiplied by its alpha, which the blend function in Render expects.
constexpr const char* kMeshFragment = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uEye;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform int uFlat;
out vec4 outColor;
void main() {
  vec3 n = uFlat == 1 ? cross(dFdx(vWorld), dFdy(vWorld)) : vNormal;
  float len = length(n);
  n = len > 1e-10 ? n / len : vec3(0.0, 1.0, 0.0);
  vec3 toEye = normalize(uEye - vWorld);
  if (dot(n, toEye) < 0.0) n = -n;
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  float diffuse = max(dot(n, -uSunDirection), 0.0);
  vec3 lit = vColor.rgb * (ambient + uSunColor * diffuse);
  float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0);
  lit += rim * 0.08 * uSkyAmbient;
  // A little extra colour, for a bright toy-like look.
  float grey = dot(lit, vec3(0.3, 0.59, 0.11));
  lit = max(mix(vec3(grey), lit, 1.18), 0.0);
  float fog = clamp((length(uEye - vWorld) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0) * 0.6;
  lit = mix(lit, uFogColor, fog);
  outColor = vec4(lit * vColor.a, vColor.a);
}
)";

// Lays the quad flat in the XZ plane around aShadow.xyz. The corners run from -1 to 1, so
// aShadow.w is a radius, and w = 2 gives a square 4 units wide.
constexpr const char* kShadowVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aShadow;
layout(location = 2) in float aAlpha;
uniform mat4 uViewProjection;
out vec2 vLocal;
out float vAlpha;
void main() {
  vLocal = aCorner;
  vAlpha = aAlpha;
  vec3 p = aShadow.xyz + vec3(aCorner.x, 0.0, aCorner.y) * aShadow.w;
  gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

// Full strength up to a quarter of the radius, then a smooth fall to nothing at the rim. The
// corners of the quad lie beyond r = 1 and so come out fully transparent, which makes the blob
// round without a discard.
constexpr const char* kShadowFragment = R"(#version 300 es
precision mediump float;
in vec2 vLocal;
in float vAlpha;
out vec4 outColor;
void main() {
  float r = length(vLocal);
  float a = vAlpha * (1.0 - smoothstep(0.25, 1.0, r));
  outColor = vec4(0.02, 0.03, 0.06, 1.0) * a;
}
)";

// The corner offset is added after the view transform, so the quad faces the camera whatever way
// that looks. The factor 0.5 makes aParticle.w the full width of the particle: a size of 2 reaches
// 1 unit to each side.
constexpr const char* kParticleVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aParticle;
layout(location = 2) in vec4 aColor;
uniform mat4 uView;
uniform mat4 uProjection;
out vec2 vLocal;
out vec4 vColor;
void main() {
  vLocal = aCorner;
  vColor = aColor;
  vec4 v = uView * vec4(aParticle.xyz, 1.0);
  v.xy += aCorner * aParticle.w * 0.5;
  gl_Position = uProjection * v;
}
)";

// A soft disc that is whitest and densest in the middle: at r2 = 0.5 core is 0.5 and the alpha a
// quarter of the particle's own. The colour is multiplied by a but the alpha written is 0.75 * a,
// so a particle adds a little more light than it hides and overlapping ones glow.
constexpr const char* kParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 vLocal;
in vec4 vColor;
out vec4 outColor;
void main() {
  float r2 = dot(vLocal, vLocal);
  if (r2 > 1.0) discard;
  float core = 1.0 - r2;
  float a = vColor.a * core * core;
  vec3 c = mix(vColor.rgb, vec3(1.0), core * core * 0.45);
  outColor = vec4(c * a, a * 0.75);
}
)";

// Depth only, for the cameras that render into depth targets.
constexpr const char* kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
uniform mat4 uViewProjection;
void main() {
  gl_Position = uViewProjection * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
}
)";

// The body is empty because the rasterizer writes the depth by itself and these targets have no
// colour attachment.
constexpr const char* kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// A view area (draw_list.h, InViewArea): the mesh's colour where the view camera sees it,
// nothing elsewhere. Takes the mesh vertex shader's outputs.
constexpr const char* kViewAreaFragment = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
uniform mat4 uViewSpace;
uniform highp sampler2D uViewDepth;
uniform float uScaleX;
uniform float uTanHalfAngle;  // negative: no limit
uniform vec2 uDepthLine;      // a, b: stored depth d lies at b / (2d - 1 + a)
uniform vec2 uBias;           // world units, and per unit of distance
out vec4 outColor;
void main() {
  vec4 clip = uViewSpace * vec4(vWorld, 1.0);
  if (clip.w <= 1e-6) discard;
  vec3 ndc = clip.xyz / clip.w;
  if (any(greaterThan(abs(ndc), vec3(1.0)))) discard;
  if (uTanHalfAngle >= 0.0 && abs(ndc.x) / uScaleX > uTanHalfAngle) discard;
  float stored = texture(uViewDepth, ndc.xy * 0.5 + 0.5).r;
  float nearest = uDepthLine.y / (2.0 * stored - 1.0 + uDepthLine.x);
  if (clip.w > nearest * (1.0 + uBias.y) + uBias.x) discard;
  outColor = vec4(vColor.rgb * vColor.a, vColor.a);
}
)";

// One triangle that covers the screen, built from gl_VertexID without any vertex buffer: (-1,-1),
// (3,-1) and (-1,3). Its depth ends up just below the cleared value of 1, so the sky passes the
// depth test where no mesh was drawn and fails in front of nearer ones. The direction is the
// far-plane point unprojected, which works because the matrix passed in has no camera translation.
constexpr const char* kSkyVertex = R"(#version 300 es
uniform mat4 uInverseViewProjection;
out vec3 vDirection;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
  vDirection = far.xyz / far.w;
  gl_Position = vec4(p, 0.9999, 1.0);
}
)";

// uRotation turns the sun and the clouds about the vertical axis, while the gradient depends on
// height alone. Clouds are three octaves of noise weighted 0.55, 0.3 and 0.15, which sum to 1 and
// so keep the thresholds meaningful. Adding 0.22 to r.y keeps the divisor away from zero at the
// horizon, where the clouds also fade out. The sun's direction here is its own constant: changing
// the light in Render does not move it.
constexpr const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec3 vDirection;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform float uRotation;
out vec4 outColor;
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1, 0)), u.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), u.x), u.y);
}
void main() {
  vec3 d = normalize(vDirection);
  float c = cos(uRotation), s = sin(uRotation);
  vec3 r = vec3(c * d.x - s * d.z, d.y, s * d.x + c * d.z);
  vec3 sky = mix(uHorizon, uTop, pow(clamp(d.y, 0.0, 1.0), 0.6));
  vec3 sun = normalize(vec3(0.55, 0.32, 0.77));
  float sd = max(dot(r, sun), 0.0);
  sky += vec3(1.0, 0.82, 0.55) * (pow(sd, 5.0) * 0.16 + pow(sd, 300.0) * 0.8);
  if (d.y > 0.0) {
    vec2 uv = r.xz / (r.y + 0.22) * 1.4;
    float n = noise(uv) * 0.55 + noise(uv * 2.1 + 7.3) * 0.3 + noise(uv * 4.3 + 3.1) * 0.15;
    float cloud = smoothstep(0.55, 0.8, n) * smoothstep(0.0, 0.25, d.y);
    sky = mix(sky, vec3(1.0), cloud * 0.75);
  } else {
    sky = mix(uHorizon, uGround, smoothstep(0.0, 0.2, -d.y));
  }
  outColor = vec4(sky, 1.0);
}
)";

// Positions arrive in pixels with the origin at the bottom left: on a screen 1280 wide, x = 640
// becomes 0 and x = 1280 becomes 1. The rest is passed through for the fragment shader, which
// picks the shape.
constexpr const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aHalf;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aColor;
layout(location = 5) in vec4 aShape;
layout(location = 6) in vec4 aStyle;
uniform vec2 uScreen;
out vec2 vLocal;
out vec2 vHalf;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
out vec4 vStyle;
void main() {
  vLocal = aLocal;
  vHalf = aHalf;
  vUv = aUv;
  vColor = aColor;
  vShape = aShape;
  vStyle = aStyle;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kUiFragment = R"(#version 300 es
precision highp float;
in vec2 vLocal;
in vec2 vHalf;
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
in vec4 vStyle;
uniform sampler2D uAtlas;
uniform float uOnEdge;
out vec4 outColor;
const float TAU = 6.28318530718;
float box(vec2 p, vec2 b, float r) {
  r = clamp(r, 0.0, min(b.x, b.y));
  vec2 q = abs(p) - b + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float ellipse(vec2 p, vec2 ab) {
  ab = max(ab, vec2(1e-3));
  float k0 = length(p / ab);
  float k1 = length(p / (ab * ab));
  return k1 > 1e-6 ? k0 * (k0 - 1.0) / k1 : -min(ab.x, ab.y);
}
float star(vec2 p, float r, float rf) {
  const vec2 k1 = vec2(0.809016994375, -0.587785252292);
  const vec2 k2 = vec2(-k1.x, k1.y);
  p.x = abs(p.x);
  p -= 2.0 * max(dot(k1, p), 0.0) * k1;
  p -= 2.0 * max(dot(k2, p), 0.0) * k2;
  p.x = abs(p.x);
  p.y -= r;
  vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0, 1);
  float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
  return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
float triangle(vec2 p, vec2 p0, vec2 p1, vec2 p2) {
  vec2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
  vec2 v0 = p - p0, v1 = p - p1, v2 = p - p2;
  vec2 pq0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
  vec2 pq1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
  vec2 pq2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
  float s = sign(e0.x * e2.y - e0.y * e2.x);
  vec2 d = min(min(vec2(dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                   vec2(dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
               vec2(dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
  return -sqrt(d.x) * sign(d.y);
}
void main() {
  int kind = int(vShape.x + 0.5);
  float cover;
  if (kind == 1) {
    float d = texture(uAtlas, vUv).r;
    float edge = uOnEdge + vShape.y;
    float w = max(fwidth(d), 1e-4) * 0.75;
    float soft = vStyle.y * 0.07;
    cover = smoothstep(edge - w - soft, edge + w, d);
  } else {
    float d;
    if (kind == 0) d = box(vLocal, vHalf, vShape.y);
    else if (kind == 2) d = ellipse(vLocal, vHalf);
    else if (kind == 3) d = abs(ellipse(vLocal, vHalf - vStyle.z * 0.5)) - vStyle.z * 0.5;
    else if (kind == 4) d = star(vLocal, min(vHalf.x, vHalf.y), 0.45);
    else d = triangle(vLocal, vec2(0.0, vHalf.y), vec2(-vHalf.x * 0.86, -vHalf.y * 0.8), vec2(vHalf.x * 0.86, -vHalf.y * 0.8));
    float soft = 0.6 + vStyle.y * 0.5;
    cover = 1.0 - smoothstep(-soft, soft, d);
    float f = vShape.z;
    if (f < 0.9995) {
      int method = int(vShape.w + 0.5);
      float over;
      if (method == 0) over = vLocal.x + vHalf.x - 2.0 * vHalf.x * f;
      else if (method == 1) over = vLocal.y + vHalf.y - 2.0 * vHalf.y * f;
      else {
        float a = atan(vLocal.x, vLocal.y);
        if (a < 0.0) a += TAU;
        over = (a / TAU - f) * max(length(vLocal), 1.0) * TAU;
        if (f <= 0.0) over = 1.0;
      }
      cover *= clamp(0.5 - over, 0.0, 1.0);
    }
  }
  vec3 col = vColor.rgb;
  if (vStyle.x > 0.0) {
    float t = clamp(vLocal.y / max(vHalf.y, 1.0) * 0.5 + 0.5, 0.0, 1.0);
    col = mix(col * (1.0 - vStyle.x * 0.6), min(col * (1.0 + vStyle.x) + vStyle.x * 0.2, vec3(1.0)), t);
  }
  float a = vColor.a * cover;
  outColor = vec4(col * a, a);
}
)";

// Returns a shader the caller must delete, or 0 with the GL log in `error`. A failed shader is
// deleted here, so the caller has nothing to free in that case.
GLuint Compile(GLenum type, const char* source, std::string& error) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // A longer log is cut to fit; GL ends it with a zero within the given size.
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("a shader does not compile: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Returns a linked program the caller owns, or 0 with `error` filled by the step that failed. Each
// early return frees what was made before it.
GLuint Link(const char* vertex, const char* fragment, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // The program still has both shaders attached, so GL only marks them here and frees them
  // together with the program. Doing it before the status check covers success and failure alike.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = std::string("a shader program does not link: ") + log;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// Per draw: the model matrix, the matrix for its normals (inverse transpose; columns padded to
// four floats) and the colour.
struct Instance {
  // Column by column, as glm stores it; feeds attribute locations 2 to 5.
  float model[16];
  // Three columns for locations 6 to 8. The fourth float of each is padding that keeps all
  // attributes of an instance 16 bytes apart, which PointInstances counts on.
  float normal[12];
  // Location 9, at byte 112 of 128. A member added or moved here has to be matched in
  // PointInstances and in the attribute list of the mesh shaders.
  float color[4];
};

// The GL objects of one shape, used for built-in primitives and for meshes alike. It has no
// destructor, so Release must run before an entry is erased or its GL objects leak. A vao of 0
// means nothing has been uploaded yet.
struct GeometryBuffers {
  GLuint vao = 0, vertices = 0, indices = 0;
  GLsizei count = 0;
  // Set for meshes without usable normals; the fragment shader then works out one normal per face.
  bool flat = false;
  bool oneSided = false;  // wound to match its normals: back faces may be culled
  // The mesh version these buffers were filled from; a different one in the mesh triggers a new
  // upload.
  std::uint64_t version = 0;
  // Weak, so the cache does not keep a mesh alive. It also tells a new mesh from a dead one that
  // had the same address.
  std::weak_ptr<const Mesh> mesh;
};

// Every triangle is listed clockwise seen from the side its normals point to, as closed
// shapes that code builds are; such a mesh shows nothing from behind.
bool WoundLikeItsNormals(const Mesh& m) {
  // Needs one normal per vertex, since it indexes both arrays with the same numbers; MeshBuffers
  // checks that before it calls.
  const auto& v = m.vertices();
  const auto& n = m.normals();
  const auto& t = m.triangles();
  if (t.empty()) return false;
  // Stepping while i + 2 is in range leaves out one or two spare indices at the end.
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
    const Vec3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
    // Compares the face direction with the sum of its corner normals. A triangle without area
    // gives 0 and counts as a mismatch, so a single such triangle makes the whole mesh draw from
    // both sides: slower, but no face goes missing.
    if (glm::dot(face, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]) <= 0.f) return false;
  }
  return true;
}

// Binds a vertex array's per-instance attributes to `offset` in the instance buffer.
void PointInstances(GLuint buffer, std::size_t offset) {
  // The vertex array must already be bound: the calls below store this buffer and the offsets in
  // it.
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  // Eight attributes of 16 bytes each, at locations 2 to 9. For i = 4 that is location 6 at byte
  // 64, the first normal column, read as three floats; i = 7 is the colour at byte 112.
  for (int i = 0; i < 8; ++i) {
    glEnableVertexAttribArray(2 + i);
    // ES 3.0 has no draw call that starts at a given instance, so the pointers themselves are
    // moved to the first instance of a run.
    glVertexAttribPointer(2 + i, i >= 4 && i < 7 ? 3 : 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(offset + sizeof(float) * 4 * i));
    // A divisor of 1 advances the attribute once per instance instead of once per vertex.
    glVertexAttribDivisor(2 + i, 1);
  }
}

// Fills the buffers of `g`, making them on the first call and replacing their contents on later
// ones, so a changed mesh keeps its vertex array. Flags, version and owner are left for the caller
// to set.
void Upload(GeometryBuffers& g, const std::vector<Vec3>& positions, const std::vector<Vec3>& normals,
            const std::vector<std::uint32_t>& indices) {
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vertices);
    glGenBuffers(1, &g.indices);
  }
  std::vector<float> interleaved;
  interleaved.reserve(positions.size() * 6);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    // Vertices without a normal get one that points up. For meshes without normals the value does
    // not matter, as they are drawn flat.
    const Vec3 n = i < normals.size() ? normals[i] : Vec3(0.f, 1.f, 0.f);
    interleaved.insert(interleaved.end(), {positions[i].x, positions[i].y, positions[i].z, n.x, n.y, n.z});
  }
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vertices);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // Six floats per vertex, 24 bytes: the position at 0 and the normal at 12.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
  // The index buffer binding belongs to the vertex array, so this has to happen while g.vao is
  // bound; later draws then need to bind the vertex array alone.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  // Unbound so that an index buffer bound later by other code does not replace the one stored
  // here.
  glBindVertexArray(0);
  g.count = static_cast<GLsizei>(indices.size());
}

// Does nothing for an entry that was not uploaded, and leaves `g` as new, so calling it twice does
// no harm.
void Release(GeometryBuffers& g) {
  if (!g.vao) return;
  glDeleteVertexArrays(1, &g.vao);
  glDeleteBuffers(1, &g.vertices);
  glDeleteBuffers(1, &g.indices);
  g = {};
}

// A depth RenderTexture's GL side.
struct DepthTarget {
  // Weak for the same reasons as GeometryBuffers::mesh: it lets the texture die and exposes a
  // reused address.
  std::weak_ptr<const RenderTexture> texture;
  GLuint fbo = 0, depth = 0;
  int width = 0, height = 0;
  // Set once a camera has rendered into it. Until then the contents are undefined and view areas
  // that refer to it are skipped.
  bool drawn = false;
};

// Resets all members as well, `drawn` included. An fbo of 0 afterwards is how Render learns that a
// target could not be made.
void Release(DepthTarget& t) {
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  if (t.depth) glDeleteTextures(1, &t.depth);
  t = {};
}

}  // namespace

// All GL state that outlives a frame. The destructor makes GL calls, so the context has to be
// current when the renderer is destroyed.
struct Renderer::Gpu {
  GLuint meshProgram = 0, shadowProgram = 0, particleProgram = 0, skyProgram = 0, uiProgram = 0;
  GLuint depthProgram = 0, viewAreaProgram = 0;
  // Keyed by plain address, which a new texture may reuse after the old one dies; lookups
  // therefore compare the weak pointer in the entry too.
  std::map<const RenderTexture*, DepthTarget> depthTargets;
  GLuint instanceBuffer = 0;
  GLuint quadVao = 0, quadBuffer = 0, quadInstances = 0;  // shadows and particles
  // Reads its corners from quadBuffer as well; just the per-instance layout differs from quadVao.
  GLuint particleVao = 0, particleInstances = 0;
  // Has no attributes: the sky shader makes its vertices from their index.
  GLuint skyVao = 0;
  GLuint uiVao = 0, uiVertices = 0, uiIndices = 0;
  GLuint atlas = 0;
  float onEdge = 0.5f;
  // Keyed by shape and detail. Primitives have no owner that could let go of them, so they stay
  // until the renderer is destroyed.
  std::map<std::pair<Primitive, int>, GeometryBuffers> primitives;
  std::map<const Mesh*, GeometryBuffers> meshes;
  // The picture: a multisampled target when asked for, resolved into `picture`.
  GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
  GLuint pictureFbo = 0, pictureColor = 0, pictureDepth = 0;
  int width = 0, height = 0;
  // Create sets this before the first ResizeTargets, which decides from it whether a multisampled
  // target is needed.
  int samples = 1;
  // Whether the picture holds a finished frame at the present size. Present and ReadPixels check
  // it.
  bool drawn = false;

  ~Gpu() {
    for (auto& [k, g] : primitives) Release(g);
    for (auto& [k, g] : meshes) Release(g);
    for (auto& [k, t] : depthTargets) Release(t);
    // A size of zero deletes the targets and returns before making new ones.
    ResizeTargets(0, 0);
    for (GLuint p : {meshProgram, shadowProgram, particleProgram, skyProgram, uiProgram, depthProgram, viewAreaProgram})
      if (p) glDeleteProgram(p);
    const GLuint buffers[] = {instanceBuffer, quadBuffer, quadInstances, particleInstances, uiVertices, uiIndices};
    // Names that were not generated are still 0, which glDelete calls ignore, so a renderer given
    // up halfway through Create, say over a shader that does not link, is cleaned up here too. The
    // counts here and below must match the arrays.
    glDeleteBuffers(6, buffers);
    const GLuint arrays[] = {quadVao, particleVao, skyVao, uiVao};
    glDeleteVertexArrays(4, arrays);
    if (atlas) glDeleteTextures(1, &atlas);
  }

  // Throws the old targets away and makes new ones at w by h. Renderbuffers are enough, since the
  // picture is blitted or read back but not sampled by a shader. Leaves framebuffer 0 bound.
  void ResizeTargets(int w, int h) {
    if (msaaFbo) glDeleteFramebuffers(1, &msaaFbo);
    if (pictureFbo) glDeleteFramebuffers(1, &pictureFbo);
    const GLuint rbs[] = {msaaColor, msaaDepth, pictureColor, pictureDepth};
    glDeleteRenderbuffers(4, rbs);
    // Cleared so that a later call, or the early return for an empty size, does not leave names of
    // deleted objects behind.
    msaaFbo = msaaColor = msaaDepth = pictureFbo = pictureColor = pictureDepth = 0;
    width = w;
    height = h;
    // The new storage has undefined contents, so nothing may be shown until Render has filled it.
    drawn = false;
    if (w <= 0 || h <= 0) return;
    auto target = [&](GLuint& fbo, GLuint& color, GLuint& depth, int count) {
      glGenFramebuffers(1, &fbo);
      glBindFramebuffer(GL_FRAMEBUFFER, fbo);
      glGenRenderbuffers(1, &color);
      glBindRenderbuffer(GL_RENDERBUFFER, color);
      if (count > 1) glRenderbufferStorageMultisample(GL_RENDERBUFFER, count, GL_RGBA8, w, h);
      else glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
      glGenRenderbuffers(1, &depth);
      glBindRenderbuffer(GL_RENDERBUFFER, depth);
      if (count > 1) glRenderbufferStorageMultisample(GL_RENDERBUFFER, count, GL_DEPTH_COMPONENT24, w, h);
      else glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    };
    // Without multisampling the passes draw straight into the picture, which is why the picture
    // has a depth buffer of its own.
    if (samples > 1) target(msaaFbo, msaaColor, msaaDepth, samples);
    target(pictureFbo, pictureColor, pictureDepth, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  GeometryBuffers& PrimitiveBuffers(Primitive p, int detail) {
    // The lookup adds an empty entry when there is none, and its vao of 0 then triggers the
    // upload. Entries in a std::map do not move, so the returned reference survives later
    // insertions.
    GeometryBuffers& g = primitives[{p, detail}];
    if (!g.vao) {
      const Geometry geometry = BuildPrimitive(p, detail);
      Upload(g, geometry.positions, geometry.normals, geometry.indices);
    }
    return g;
  }

  // Returns the mesh's buffers, uploaded again when needed. The reference is good until
  // DropDeadMeshes runs at the end of the frame.
  GeometryBuffers& MeshBuffers(const MeshDraw& d) {
    GeometryBuffers& g = meshes[d.mesh];
    // Current means three things: something was uploaded, the entry belongs to this very object,
    // and its contents have not changed. The second part catches a new mesh at the address of a
    // dead one, whose version might happen to be equal.
    const bool same = g.vao && g.mesh.lock() == d.keep && g.version == d.mesh->version();
    if (!same) {
      const Mesh& m = *d.mesh;
      std::vector<std::uint32_t> indices(m.triangles().begin(), m.triangles().end());
      // A normal array of any other length cannot be matched to the vertices and is treated as
      // none.
      const bool hasNormals = m.normals().size() == m.vertices().size();
      Upload(g, m.vertices(), hasNormals ? m.normals() : std::vector<Vec3>{}, indices);
      g.flat = !hasNormals;
      // The test on hasNormals comes first because WoundLikeItsNormals would otherwise read past
      // the end of the normals.
      g.oneSided = hasNormals && WoundLikeItsNormals(m);
      g.version = m.version();
      g.mesh = d.keep;
    }
    return g;
  }

  // The GL target of a depth RenderTexture, made (again) when it is new or its size changed.
  DepthTarget& DepthTargetFor(const std::shared_ptr<const RenderTexture>& texture) {
    DepthTarget& t = depthTargets[texture.get()];
    const int w = texture->width(), h = texture->height();
    // An entry that was just added has an fbo of 0 and falls through to be made.
    if (t.fbo && t.texture.lock() == texture && t.width == w && t.height == h) return t;
    // Also clears `drawn`, so a target made anew is not sampled before something is rendered into
    // it.
    Release(t);
    t.texture = texture;
    t.width = w;
    t.height = h;
    // Up to 16 bits give a 16-bit format, 17 to 24 the 24-bit one, and more than 24 the float one.
    // ES 3.0 accepts only certain pairs of internal format and type, so the two change together.
    GLenum internal = GL_DEPTH_COMPONENT24, type = GL_UNSIGNED_INT;
    if (texture->depthBits() > 24) internal = GL_DEPTH_COMPONENT32F, type = GL_FLOAT;
    else if (texture->depthBits() <= 16) internal = GL_DEPTH_COMPONENT16, type = GL_UNSIGNED_SHORT;
    glGenTextures(1, &t.depth);
    glBindTexture(GL_TEXTURE_2D, t.depth);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), w, h, 0, GL_DEPTH_COMPONENT, type, nullptr);
    // Depth formats cannot be filtered linearly in ES 3.0 without a comparison mode, and there is
    // one mip level; with other filters the texture would be incomplete and not readable.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The view area shader wants the stored depth itself, not the result of a comparison.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.depth, 0);
    const GLenum none = GL_NONE;
    // There is no colour attachment, so colour output and reading are switched off for this
    // framebuffer.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Log::Error("render: a depth target of " + std::to_string(w) + "x" + std::to_string(h) + " cannot be made");
      // Releasing resets the weak pointer too, so the entry counts as dead and
      // DropDeadDepthTargets removes it at the end of the frame. The next frame that asks for this
      // target tries again.
      Release(t);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return t;
  }

  // Depth targets whose textures are gone.
  void DropDeadDepthTargets() {
    for (auto it = depthTargets.begin(); it != depthTargets.end();) {
      if (it->second.texture.expired()) {
        // The entry does not free its GL objects by itself, so this has to come before the erase.
        Release(it->second);
        it = depthTargets.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Meshes whose owners let go of them.
  void DropDeadMeshes() {
    // Runs after all draws of a frame, because the passes hold references into this map. Here too
    // the GL objects are freed before their entry goes.
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (it->second.mesh.expired()) {
        Release(it->second);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
  }
};

Renderer::Renderer() = default;

// Looks for the names of known software drivers in the GL renderer string, by exact case. With no
// context current GL returns null, which ends up as false.
bool Renderer::SoftwareRasterizer() {
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string renderer = name ? name : "";
  for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader", "swrast"})
    if (renderer.find(soft) != std::string::npos) return true;
  return false;
}
// Defined after Gpu, because destroying the held Gpu needs its complete type.
Renderer::~Renderer() = default;

// Builds everything that does not depend on the picture's size; the targets follow in the first
// Render. Returns null with the reason in `error` on failure, and what was made by then is freed
// as `r` goes out of scope. Needs a current context.
std::unique_ptr<Renderer> Renderer::Create(int samples, std::string& error) {
  std::unique_ptr<Renderer> r(new Renderer());
  r->gpu_ = std::make_unique<Gpu>();
  Gpu& g = *r->gpu_;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // glGetString gives null when no context is current.
  if (!version) {
    error = "no OpenGL ES context is current";
    return nullptr;
  }
  // Pairs each program with its sources. View areas share the mesh vertex shader, so they can be
  // drawn from the same vertex arrays and instance data.
  struct {
    GLuint* program;
    const char* vs;
    const char* fs;
  } programs[] = {{&g.meshProgram, kMeshVertex, kMeshFragment},
                  {&g.shadowProgram, kShadowVertex, kShadowFragment},
                  {&g.particleProgram, kParticleVertex, kParticleFragment},
                  {&g.skyProgram, kSkyVertex, kSkyFragment},
                  {&g.uiProgram, kUiVertex, kUiFragment},
                  {&g.depthProgram, kDepthVertex, kDepthFragment},
                  {&g.viewAreaProgram, kMeshVertex, kViewAreaFragment}};
  for (auto& p : programs) {
    *p.program = Link(p.vs, p.fs, error);
    if (!*p.program) return nullptr;
  }
  GLint maxSamples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Asking for 8 where the driver allows 4 gives 4, and 0 or less gives 1, which means no
  // multisampling.
  g.samples = std::clamp(samples, 1, std::max(1, static_cast<int>(maxSamples)));
  r->samples_ = g.samples;

  glGenBuffers(1, &g.instanceBuffer);

  // A unit quad (corners -1..1) with per-instance data, for shadows and for particles.
  const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  // Two triangles of six corners, without an index buffer. The shaders use the same values as
  // positions within the quad.
  glGenBuffers(1, &g.quadBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, g.quadBuffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glGenBuffers(1, &g.quadInstances);
  glGenBuffers(1, &g.particleInstances);
  glGenVertexArrays(1, &g.quadVao);
  glBindVertexArray(g.quadVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.quadBuffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, g.quadInstances);
  glEnableVertexAttribArray(1);
  // Five floats per shadow: centre, radius, alpha. Render has to pack them in this order.
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(float) * 5, nullptr);
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(float) * 5, reinterpret_cast<const void*>(sizeof(float) * 4));
  glVertexAttribDivisor(2, 1);
  glGenVertexArrays(1, &g.particleVao);
  glBindVertexArray(g.particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.quadBuffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, g.particleInstances);
  glEnableVertexAttribArray(1);
  // Eight floats per particle: centre and size, then the colour; this must match the packing in
  // Render.
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(float) * 8, nullptr);
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(float) * 8, reinterpret_cast<const void*>(sizeof(float) * 4));
  glVertexAttribDivisor(2, 1);
  glGenVertexArrays(1, &g.skyVao);

  glGenVertexArrays(1, &g.uiVao);
  glGenBuffers(1, &g.uiVertices);
  glGenBuffers(1, &g.uiIndices);
  glBindVertexArray(g.uiVao);
  // The attribute calls below record this buffer, and the vertex array also remembers the index
  // buffer, so Render can refill both without setting up the layout again.
  glBindBuffer(GL_ARRAY_BUFFER, g.uiVertices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.uiIndices);
  const GLsizei stride = sizeof(UiVertex);
  auto attribute = [&](GLuint index, GLint size, GLenum type, GLboolean normalized, std::size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, type, normalized, stride, reinterpret_cast<const void*>(offset));
  };
  attribute(0, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, position));
  attribute(1, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, local));
  attribute(2, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, half));
  attribute(3, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, uv));
  // Four bytes that GL scales to 0..1, so 255 arrives in the shader as 1.0.
  attribute(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(UiVertex, color));
  attribute(5, 4, GL_FLOAT, GL_FALSE, offsetof(UiVertex, shape));
  attribute(6, 4, GL_FLOAT, GL_FALSE, offsetof(UiVertex, style));
  glBindVertexArray(0);

  const BakedFont& font = TheBakedFont();
  // The atlas value that marks a glyph's outline; the UI shader puts the edge of the text there.
  g.onEdge = font.onEdge;
  glGenTextures(1, &g.atlas);
  glBindTexture(GL_TEXTURE_2D, g.atlas);
  // The atlas has one byte per texel. By default GL expects rows to start at multiples of 4 bytes
  // and would read a slanted image from an atlas whose width is not one.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.atlasWidth, font.atlasHeight, 0, GL_RED, GL_UNSIGNED_BYTE, font.atlas);
  // Distances blend well between texels, which keeps glyph edges smooth at sizes other than the
  // baked one.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // GL keeps an error until it is read, so one check covers all of the setup. It would also report
  // an error that was already pending when Create was called.
  if (GLenum e = glGetError(); e != GL_NO_ERROR) {
    error = "setting up the renderer failed (GL error " + std::to_string(e) + ")";
    return nullptr;
  }
  return r;
}

// Draws one frame into the off-screen picture; Present shows it. The passes depend on their order:
// depth renders first, because view areas sample them, then opaque meshes, sky, shadows,
// translucent meshes, particles and the UI.
void Renderer::Render(World& world, const UiExtras& extras, int width, int height, float delta) {
  const auto started = std::chrono::steady_clock::now();
  Gpu& g = *gpu_;
  // Reset before the early return, so a frame with no area reports zeros.
  stats_ = {};
  if (width <= 0 || height <= 0) return;
  if (width != g.width || height != g.height) g.ResizeTargets(width, height);
  const Vec2 screen(static_cast<float>(width), static_cast<float>(height));

  // Has to come before CollectScene, which reads the poses.
  poses_.Advance(world, delta);
  DrawList list = CollectScene(world, poses_, screen);
  BuildUi(world, TheBakedFont(), extras, screen, ui_);

  auto instanceOf = [](const MeshDraw& d) {
    Instance in{};
    std::copy_n(glm::value_ptr(d.model), 16, in.model);
    const glm::mat3 m(d.model);
    // Normals need the inverse transpose to stay perpendicular when a model is scaled unevenly: a
    // scale of (2, 1, 1) turns into (0.5, 1, 1). A matrix flattened to no volume has no inverse,
    // so it is used as it is.
    const glm::mat3 n = std::fabs(glm::determinant(m)) > 1e-12f ? glm::inverseTranspose(m) : m;
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) in.normal[c * 4 + r] = n[c][r];
    std::copy_n(glm::value_ptr(d.color), 4, in.color);
    return in;
  };
  std::vector<const MeshDraw*> opaque;
  opaque.reserve(list.opaque.size());
  // Pointers into list.opaque, which must therefore not change until the frame is done.
  for (const MeshDraw& d : list.opaque) opaque.push_back(&d);
  // Brings equal geometry together so that drawOpaque can draw each run in one call. The keys here
  // and the comparison there have to stay the same; a key missing here would split the runs into
  // more draws.
  std::stable_sort(opaque.begin(), opaque.end(), [](const MeshDraw* a, const MeshDraw* b) {
    if (a->primitive != b->primitive) return a->primitive < b->primitive;
    if (a->detail != b->detail) return a->detail < b->detail;
    return a->mesh < b->mesh;
  });
  std::vector<Instance> instances;
  instances.reserve(opaque.size() + list.translucent.size());
  for (const MeshDraw* d : opaque) instances.push_back(instanceOf(*d));
  // Translucent meshes keep the order of the list and follow the opaque ones, so number k sits at
  // opaque.size() + k. The passes below find their instances by that rule.
  for (const MeshDraw& d : list.translucent) instances.push_back(instanceOf(d));
  glBindBuffer(GL_ARRAY_BUFFER, g.instanceBuffer);
  // Uploaded once and used by the depth renders and the main view alike.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), instances.data(),
               GL_STREAM_DRAW);

  auto buffersFor = [&](const MeshDraw& d) -> GeometryBuffers& {
    return d.primitive != Primitive::None ? g.PrimitiveBuffers(d.primitive, d.detail) : g.MeshBuffers(d);
  };
  // The opaque meshes, instanced by geometry, with the program in use; `flatLocation` is its
  // flat-shading switch (-1: none).
  auto drawOpaque = [&](GLint flatLocation) {
    // Clockwise triangles face front. The setting stays in force for the culling of faded solids
    // further down.
    glFrontFace(GL_CW);
    // Finds runs of equal geometry: for cube, cube, sphere the first turn draws instances 0 and 1
    // with j = 2, the second draws instance 2.
    for (std::size_t i = 0; i < opaque.size();) {
      std::size_t j = i + 1;
      while (j < opaque.size() && opaque[j]->primitive == opaque[i]->primitive && opaque[j]->detail == opaque[i]->detail &&
             opaque[j]->mesh == opaque[i]->mesh)
        ++j;
      GeometryBuffers& geometry = buffersFor(*opaque[i]);
      // Open shapes and meshes wound either way show both sides.
      const Primitive p = opaque[i]->primitive;
      // Culling saves work on closed shapes, whose back faces cannot be seen. For custom meshes
      // this rests on oneSided, worked out at upload.
      const bool cull = p == Primitive::None ? geometry.oneSided : p != Primitive::Plane && p != Primitive::Quad;
      if (cull) glEnable(GL_CULL_FACE);
      else glDisable(GL_CULL_FACE);
      glBindVertexArray(geometry.vao);
      PointInstances(g.instanceBuffer, i * sizeof(Instance));
      if (flatLocation >= 0) glUniform1i(flatLocation, geometry.flat ? 1 : 0);
      glDrawElementsInstanced(GL_TRIANGLES, geometry.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(j - i));
      ++stats_.drawCalls;
      i = j;
    }
    // The passes after this one expect culling to be off.
    glDisable(GL_CULL_FACE);
  };

  // Cameras that asked for a depth render this frame: the opaque meshes' depth, seen by them.
  glDisable(GL_BLEND);
  for (const DepthRender& r : list.depthRenders) {
    DepthTarget& target = g.DepthTargetFor(r.target);
    // The target could not be made; the other cameras still get theirs.
    if (!target.fbo) continue;
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, target.width, target.height);
    // glClear respects the depth mask, so writing must be on before the clear.
    glDepthMask(GL_TRUE);
    glClearDepthf(1.f);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glUseProgram(g.depthProgram);
    const Mat4 cameraViewProjection = r.projection * r.view;
    glUniformMatrix4fv(glGetUniformLocation(g.depthProgram, "uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(cameraViewProjection));
    // Each texel holds the depth at its centre; surfaces seen at a slant reach further within
    // it, so the stored depth is pushed back by its slope (the view area's bias covers the rest).
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.f);
    drawOpaque(-1);
    // What is faded for the main view still stands in the way of this camera.
    for (std::size_t k = 0; k < list.translucent.size(); ++k) {
      const MeshDraw& d = list.translucent[k];
      // Other translucent meshes, such as view areas and ones that are transparent by design, do
      // not block this camera.
      if (!d.seeThrough) continue;
      GeometryBuffers& geometry = buffersFor(d);
      glBindVertexArray(geometry.vao);
      PointInstances(g.instanceBuffer, (opaque.size() + k) * sizeof(Instance));
      glDrawElementsInstanced(GL_TRIANGLES, geometry.count, GL_UNSIGNED_INT, nullptr, 1);
      ++stats_.drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    // From here on view areas that use this texture can be drawn, already in this same frame.
    target.drawn = true;
  }

  glBindFramebuffer(GL_FRAMEBUFFER, g.samples > 1 ? g.msaaFbo : g.pictureFbo);
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glClearColor(list.sky.horizon.r, list.sky.horizon.g, list.sky.horizon.b, 1.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_BLEND);

  const Mat4 viewProjection = list.camera.projection * list.camera.view;
  const Vec3 eye = list.camera.position;
  // The direction in which the light travels, downward; the shader negates it to get the way to
  // the sun.
  const Vec3 sun = glm::normalize(Vec3(-0.35f, -1.f, 0.45f));

  // Opaque meshes.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glUseProgram(g.meshProgram);
  glUniformMatrix4fv(glGetUniformLocation(g.meshProgram, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform3fv(glGetUniformLocation(g.meshProgram, "uEye"), 1, glm::value_ptr(eye));
  glUniform3fv(glGetUniformLocation(g.meshProgram, "uSunDirection"), 1, glm::value_ptr(sun));
  glUniform3f(glGetUniformLocation(g.meshProgram, "uSunColor"), 0.66f, 0.62f, 0.55f);
  glUniform3f(glGetUniformLocation(g.meshProgram, "uSkyAmbient"), 0.6f, 0.68f, 0.8f);
  glUniform3f(glGetUniformLocation(g.meshProgram, "uGroundAmbient"), 0.44f, 0.41f, 0.38f);
  glUniform3fv(glGetUniformLocation(g.meshProgram, "uFogColor"), 1, glm::value_ptr(list.sky.horizon));
  // Distances at which fog begins and reaches its full strength.
  glUniform2f(glGetUniformLocation(g.meshProgram, "uFog"), 40.f, 140.f);
  // Kept for the translucent pass, which sets the same switch for each mesh.
  const GLint flatLocation = glGetUniformLocation(g.meshProgram, "uFlat");
  drawOpaque(flatLocation);

  // The sky, after the opaque meshes: only the pixels they left run its shader.
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  // Stays off until the end of the frame: sky, shadows, translucent meshes and particles are
  // tested against the opaque depth but do not hide one another.
  glDepthMask(GL_FALSE);
  glUseProgram(g.skyProgram);
  Mat4 rotationOnly = list.camera.view;
  // Drops the camera's position, so unprojected points are directions from the eye and the sky
  // does not shift as the camera moves.
  rotationOnly[3] = glm::vec4(0.f, 0.f, 0.f, 1.f);
  const Mat4 inverseSky = glm::inverse(list.camera.projection * rotationOnly);
  glUniformMatrix4fv(glGetUniformLocation(g.skyProgram, "uInverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inverseSky));
  glUniform3fv(glGetUniformLocation(g.skyProgram, "uTop"), 1, glm::value_ptr(list.sky.top));
  glUniform3fv(glGetUniformLocation(g.skyProgram, "uHorizon"), 1, glm::value_ptr(list.sky.horizon));
  glUniform3fv(glGetUniformLocation(g.skyProgram, "uGround"), 1, glm::value_ptr(list.sky.ground));
  glUniform1f(glGetUniformLocation(g.skyProgram, "uRotation"), glm::radians(list.sky.rotationDeg));
  glBindVertexArray(g.skyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;

  // Blob shadows on the ground, under whatever stands there.
  glEnable(GL_BLEND);
  // For colours already multiplied by their alpha, which is what the fragment shaders write.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  if (!list.shadows.empty()) {
    std::vector<float> data;
    for (const ShadowDraw& s : list.shadows)
      data.insert(data.end(), {s.centre.x, s.centre.y, s.centre.z, s.radius, s.alpha});
    glBindBuffer(GL_ARRAY_BUFFER, g.quadInstances);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
    glUseProgram(g.shadowProgram);
    glUniformMatrix4fv(glGetUniformLocation(g.shadowProgram, "uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the shadows slightly toward the viewer, since they lie in the plane of the ground and
    // would flicker against it.
    glPolygonOffset(-1.f, -4.f);
    glBindVertexArray(g.quadVao);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(list.shadows.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
    ++stats_.drawCalls;
  }

  // Translucent meshes, back to front, one at a time; view areas in their own program.
  if (!list.translucent.empty()) {
    glUseProgram(g.meshProgram);
    GLuint inUse = g.meshProgram;
    for (std::size_t k = 0; k < list.translucent.size(); ++k) {
      const MeshDraw& d = list.translucent[k];
      if (d.viewArea) {
        // Found by address, then confirmed through the weak pointer, as a dead texture's entry
        // remains until the end of the frame.
        auto found = g.depthTargets.find(d.viewArea->depth.get());
        if (found == g.depthTargets.end() || !found->second.drawn || found->second.texture.lock() != d.viewArea->depth)
          continue;  // nothing rendered what the camera sees yet
        // Uniforms keep their values within a program, so the ones shared by all view areas are
        // set just when the program changes.
        if (inUse != g.viewAreaProgram) {
          glUseProgram(inUse = g.viewAreaProgram);
          glUniformMatrix4fv(glGetUniformLocation(inUse, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
          glUniform1i(glGetUniformLocation(inUse, "uViewDepth"), 0);
          glUniform2f(glGetUniformLocation(inUse, "uBias"), kViewAreaBias, kViewAreaBiasPerUnit);
        }
        // Dividing the clip-space x by scaleX gives the tangent of the horizontal angle, which the
        // shader compares with uTanHalfAngle.
        const ViewProjectionParts parts = SplitViewSpace(d.viewArea->viewSpace);
        const float half = 0.5f * glm::radians(d.viewArea->angleDeg);
        glUniformMatrix4fv(glGetUniformLocation(inUse, "uViewSpace"), 1, GL_FALSE, glm::value_ptr(d.viewArea->viewSpace));
        glUniform1f(glGetUniformLocation(inUse, "uScaleX"), parts.scaleX);
        // A view of 90 degrees gives tan(45°) = 1. From 180 degrees on the tangent has no usable
        // value, so -1 tells the shader not to limit the angle.
        glUniform1f(glGetUniformLocation(inUse, "uTanHalfAngle"),
                    half >= 0.5f * std::numbers::pi_v<float> ? -1.f : std::tan(std::max(half, 0.f)));
        glUniform2f(glGetUniformLocation(inUse, "uDepthLine"), parts.a, parts.b);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, found->second.depth);
        // Lies on the ground it tints.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.f, -4.f);
      } else if (inUse != g.meshProgram) {
        // The camera, light and fog uniforms set for the opaque pass are still stored in the
        // program, so switching back is enough.
        glUseProgram(inUse = g.meshProgram);
      }
      GeometryBuffers& geometry = buffersFor(d);
      glBindVertexArray(geometry.vao);
      PointInstances(g.instanceBuffer, (opaque.size() + k) * sizeof(Instance));
      // uFlat exists in the mesh program alone, and flatLocation is valid for no other.
      if (inUse == g.meshProgram) glUniform1i(flatLocation, geometry.flat ? 1 : 0);
      // A faded solid shows its near side only, a clean veil rather than a box of edges.
      const bool closed = d.primitive == Primitive::None ? geometry.oneSided
                                                          : d.primitive != Primitive::Plane && d.primitive != Primitive::Quad;
      if (d.seeThrough && closed) glEnable(GL_CULL_FACE);
      glDrawElementsInstanced(GL_TRIANGLES, geometry.count, GL_UNSIGNED_INT, nullptr, 1);
      // Both settings are undone after each mesh, so the next one does not inherit them.
      glDisable(GL_CULL_FACE);
      glDisable(GL_POLYGON_OFFSET_FILL);
      ++stats_.drawCalls;
    }
  }

  // Particles.
  if (!list.particles.empty()) {
    std::vector<float> data;
    for (const ParticleDraw& p : list.particles)
      data.insert(data.end(), {p.centre.x, p.centre.y, p.centre.z, p.size, p.color.r, p.color.g, p.color.b, p.color.a});
    glBindBuffer(GL_ARRAY_BUFFER, g.particleInstances);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
    glUseProgram(g.particleProgram);
    glUniformMatrix4fv(glGetUniformLocation(g.particleProgram, "uView"), 1, GL_FALSE, glm::value_ptr(list.camera.view));
    glUniformMatrix4fv(glGetUniformLocation(g.particleProgram, "uProjection"), 1, GL_FALSE,
                       glm::value_ptr(list.camera.projection));
    glBindVertexArray(g.particleVao);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(list.particles.size()));
    ++stats_.drawCalls;
  }

  // The UI, in one call.
  glDisable(GL_DEPTH_TEST);
  // Depth testing is off by now, so the UI covers the scene whatever its depth.
  if (!ui_.indices().empty()) {
    glUseProgram(g.uiProgram);
    glUniform2f(glGetUniformLocation(g.uiProgram, "uScreen"), screen.x, screen.y);
    glUniform1f(glGetUniformLocation(g.uiProgram, "uOnEdge"), g.onEdge);
    glUniform1i(glGetUniformLocation(g.uiProgram, "uAtlas"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.atlas);
    // This also brings back uiIndices as the bound index buffer, which the second upload below
    // writes to.
    glBindVertexArray(g.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.uiVertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui_.vertices().size() * sizeof(UiVertex)),
                 ui_.vertices().data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui_.indices().size() * sizeof(std::uint32_t)),
                 ui_.indices().data(), GL_STREAM_DRAW);
    // Triangles blend in index order, so elements that come later in ui_ appear on top.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(ui_.indices().size()), GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
  }
  glBindVertexArray(0);
  // Restored because the clears of the next frame would otherwise leave the depth buffer
  // untouched.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);

  if (g.samples > 1) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.pictureFbo);
    // Resolves the samples into the picture. ES 3.0 demands equal source and destination
    // rectangles when the source is multisampled. Depth is not copied, as nothing reads it
    // afterwards.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  g.drawn = true;
  // Safe to free now that no pass holds a reference into the caches any more.
  g.DropDeadMeshes();
  g.DropDeadDepthTargets();

  stats_.meshes = static_cast<int>(list.opaque.size() + list.translucent.size());
  stats_.uiQuads = static_cast<int>(ui_.quadCount());
  stats_.particles = static_cast<int>(list.particles.size());
  // Time spent in this function on the CPU; the GPU may still be working on the frame.
  stats_.cpuMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

// Clears the window, fw by fh pixels, to a dark border colour and copies the picture into the
// viewport. Can be called repeatedly for one rendered frame.
void Renderer::Present(int fw, int fh, const Viewport& v) {
  Gpu& g = *gpu_;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, fw, fh);
  // A scissor left on by other code would restrict both the clear and the blit.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.07f, 0.08f, 0.11f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT);
  // The copy is one to one, so the sizes must agree. After a change of size the window shows just
  // the border colour until Render has run with the new one.
  if (!g.drawn || v.width != g.width || v.height != g.height) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.pictureFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, g.width, g.height, v.x, v.y, v.x + v.width, v.y + v.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Returns the last picture as RGBA bytes, top row first. With nothing drawn the result is empty
// and both sizes are 0.
std::vector<std::uint8_t> Renderer::ReadPixels(int& width, int& height) {
  Gpu& g = *gpu_;
  width = height = 0;
  if (!g.drawn) return {};
  width = g.width;
  height = g.height;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * 4);
  // Reads the resolved picture, as glReadPixels does not work on a multisampled framebuffer.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.pictureFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // GL reads from the bottom row up.
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  // Swaps rows from the outside in. With a height of 5, rows 0 and 4 and rows 1 and 3 trade
  // places, and the middle row stays.
  for (int y = 0; y < height / 2; ++y)
    std::swap_ranges(rows.begin() + static_cast<long>(y * stride), rows.begin() + static_cast<long>((y + 1) * stride),
                     rows.begin() + static_cast<long>((height - 1 - y) * stride));
  return rows;
}

}  // namespace engine::render
