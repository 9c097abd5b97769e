// The 3D pass.
//
// - Order: sky (no depth), opaque meshes, blob shadows (blended on the
//   ground, no depth write), transparent meshes back to front, billboards.
// - One draw call per mesh in the opaque pass: instances carry their model
//   matrix and colour.
// - Faces are shaded flat: the light is worked out once per vertex from the
//   face's normal and reaches the pixels unchanged; only the fog is per pixel.
// - Fog follows the distance to the eye, linear or exponential as the level's
//   render settings ask; each formula is its own program, so a pixel pays
//   only for the one in use.
// - The sky is a coarse grid coloured per vertex, not a per-pixel pass.
// - On a screen with more pixels than the quality level's cap, all of the
//   above is drawn into a texture of the capped size and stretched over the
//   screen with linear filtering; the interface then draws at full size.

#include "present/scene_renderer.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "engine/assert.h"
#include "present/quality.h"
#include "present/sprite_atlas.h"

namespace sr::present {

namespace {

// Lighting is worked out per vertex: every triangle has its own three
// vertices with its face normal, so the light is the same at all three and the
// face reaches the pixels as one flat colour. The normal follows the instance's
// matrix through its cofactors, right for any scale. Only the fog, which
// changes across a face, is left per pixel; FOG picks its formula when the
// program is built (0 none, 1 linear, 2 exponential, 3 exponential squared).
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
flat out vec4 vLit;
#if FOG
out vec3 vToEye;
#endif
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPos, 1.0);
    vec3 a = iModel0.xyz, b = iModel1.xyz, c = iModel2.xyz;
    vec3 n = normalize(aNormal.x * cross(b, c) + aNormal.y * cross(c, a) + aNormal.z * cross(a, b));
    vec3 toEye = uEye - world.xyz;
    // Seen from behind (an open panel), a face is lit as its other side.
    if (dot(n, toEye) < 0.0) n = -n;
    float diffuse = max(dot(n, uLightDir), 0.0);
    // Sky and ground bounce: faces looking up get a little more light.
    float hemi = 0.5 + 0.5 * n.y;
    vec3 lit = aColor * iColor.rgb * (uAmbient * (0.75 + 0.35 * hemi) + uLightColor * diffuse);
    vLit = vec4(lit, iColor.a);
#if FOG
    vToEye = toEye;
#endif
    gl_Position = uViewProj * world;
}
)";

const char* kMeshFs = R"(
flat in vec4 vLit;
#if FOG
in vec3 vToEye;
uniform vec3 uFogColor;
uniform vec2 uFogLinear;  // end, 1 / (end - start)
uniform float uFogDensity;
#endif
layout(location = 0) out vec4 fragColor;
void main() {
#if FOG
    float dist = length(vToEye);
#if FOG == 1
    float f = clamp((uFogLinear.x - dist) * uFogLinear.y, 0.0, 1.0);
#elif FOG == 2
    float f = exp(-uFogDensity * dist);
#else
    float k = uFogDensity * dist;
    float f = exp(-k * k);
#endif
    fragColor = vec4(mix(uFogColor, vLit.rgb, f), vLit.a);
#else
    fragColor = vLit;
#endif
}
)";

// The sky is a grid of a few columns and many rows over the screen, on the far
// plane, drawn after the opaque pass so it fills only what they left. Each
// vertex finds its view direction and reads the ramp; the colours between are
// interpolated, which follows the smooth gradient closely.
const char* kSkyVs = R"(
uniform mat4 uInvViewProj;
uniform sampler2D uRamp;
uniform vec3 uEye;
uniform ivec2 uCells;
out vec3 vColor;
void main() {
    int cell = gl_VertexID / 6, corner = gl_VertexID % 6;
    // Two triangles a cell: (0,0) (1,0) (1,1), (0,0) (1,1) (0,1).
    int cx = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;
    int cy = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;
    vec2 p = vec2(float(cell % uCells.x + cx) / float(uCells.x),
                  float(cell / uCells.x + cy) / float(uCells.y)) * 2.0 - 1.0;
    vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uEye);
    // The horizon is the middle of the ramp (the fog colour the level picks from
    // the same gradient), the sky above it climbs to the ramp's end.
    float t = clamp(0.5 + dir.y * 1.5, 0.0, 1.0);
    vColor = textureLod(uRamp, vec2(t, 0.25), 0.0).rgb;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFs = R"(
in vec3 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

// Quads on the ground: corner in aCorner (-1 ... 1), per instance centre and
// radius in iBlob.
const char* kShadowVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iBlob;
uniform mat4 uViewProj;
out vec2 vLocal;
void main() {
    vLocal = aCorner;
    vec3 p = iBlob.xyz + vec3(aCorner.x, 0.0, aCorner.y) * iBlob.w;
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

const char* kShadowFs = R"(
in vec2 vLocal;
uniform float uStrength;
layout(location = 0) out vec4 fragColor;
void main() {
    float r = length(vLocal);
    float a = (1.0 - smoothstep(0.35, 1.0, r)) * uStrength;
    fragColor = vec4(0.05, 0.07, 0.12, a);
}
)";

const char* kBillboardVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec2 iRotCell;
uniform mat4 uView;
uniform mat4 uProj;
uniform float uCells;
out vec2 vUv;
out vec4 vColor;
void main() {
    float c = cos(iRotCell.x), s = sin(iRotCell.x);
    vec2 corner = vec2(c * aCorner.x - s * aCorner.y, s * aCorner.x + c * aCorner.y);
    vec4 viewPos = uView * vec4(iPosSize.xyz, 1.0);
    viewPos.xy += corner * iPosSize.w * 0.5;
    gl_Position = uProj * viewPos;
    vUv = vec2((iRotCell.y + aCorner.x * 0.5 + 0.5) / uCells, 0.5 - aCorner.y * 0.5);
    vColor = iColor;
}
)";

const char* kBillboardFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 t = texture(uAtlas, vUv);
    fragColor = t * vColor;
    if (fragColor.a < 0.01) discard;
}
)";

// Stretches the scene target over the screen: one triangle covering it.
const char* kStretchVs = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The target's alpha is 1 everywhere (cleared opaque, blended keeping it).
const char* kStretchFs = R"(
in vec2 vUv;
uniform sampler2D uScene;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = texture(uScene, vUv);
}
)";

constexpr int kSkyColumns = 6, kSkyRows = 48;

const float kQuadCorners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};

// Programs are compiled when a frame first draws with them: the first
// picture (often only the interface) waits for none of the others.
gl::Program& Compiled(gl::Program& p, const char* name, const char* vs, const char* fs) {
    if (!p.id()) p = gl::Program(name, vs, fs);
    return p;
}

}  // namespace

struct SceneRenderer::GpuMesh {
    gl::VertexArray vao;
    gl::Buffer vertices, indices, instances;
    GLsizei indexCount = 0;
};

SceneRenderer::SceneRenderer(const SpriteAtlas& particles) : particles_(particles) {
    quadVao_.Bind();
    quadVbo_.Upload(GL_ARRAY_BUFFER, kQuadCorners, sizeof kQuadCorners, GL_STATIC_DRAW);
    gl::FloatAttribute(0, 2, 2 * sizeof(float), 0);
    glBindVertexArray(0);
}

SceneRenderer::~SceneRenderer() = default;

gl::Program& SceneRenderer::MeshProgram(int fog) {
    SR_ASSERT(fog >= 0 && fog < int(std::size(meshPrograms_)), "fog variant out of range");
    gl::Program& p = meshPrograms_[size_t(fog)];
    if (p.id()) return p;
    static const char* const kNames[] = {"mesh", "mesh linear fog", "mesh exponential fog",
                                         "mesh exponential squared fog"};
    const std::string define = "#define FOG " + std::to_string(fog) + "\n";
    return Compiled(p, kNames[fog], (define + kMeshVs).c_str(), (define + kMeshFs).c_str());
}

SceneRenderer::GpuMesh& SceneRenderer::Upload(const MeshData& mesh) {
    auto& slot = meshes_[&mesh];
    if (slot) return *slot;
    slot = std::make_unique<GpuMesh>();
    GpuMesh& g = *slot;
    g.vao.Bind();
    g.vertices.Upload(GL_ARRAY_BUFFER, mesh.vertices.data(),
                      mesh.vertices.size() * sizeof(MeshVertex), GL_STATIC_DRAW);
    gl::FloatAttribute(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
    gl::FloatAttribute(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
    gl::FloatAttribute(2, 3, sizeof(MeshVertex), offsetof(MeshVertex, color));
    g.indices.Upload(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.data(),
                     mesh.indices.size() * sizeof(uint32_t), GL_STATIC_DRAW);
    g.indexCount = GLsizei(mesh.indices.size());
    glBindBuffer(GL_ARRAY_BUFFER, g.instances.id());
    glBufferData(GL_ARRAY_BUFFER, sizeof(InstanceData), nullptr, GL_DYNAMIC_DRAW);
    for (int i = 0; i < 4; ++i)
        gl::FloatAttribute(GLuint(3 + i), 4, sizeof(InstanceData), sizeof(Vec4) * size_t(i), 1);
    gl::FloatAttribute(7, 4, sizeof(InstanceData), offsetof(InstanceData, color), 1);
    glBindVertexArray(0);
    return g;
}

// The scene drawn smaller than the screen: a colour texture and a depth buffer
// of the drawn size, kept while the size stays.
struct SceneRenderer::SceneTarget {
    SceneTarget(int w, int h) : width(w), height(h) {
        color.Upload(w, h, 4, nullptr);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color.id(), 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    ~SceneTarget() {
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &depth);
    }
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;
    int width, height;
    gl::Texture color;
    GLuint depth = 0, fbo = 0;
    bool complete = false;
};

void SceneRenderer::Draw(const SceneView& view, int width, int height) {
    drawCalls_ = 0;
    const SceneSize size = ScenePassSize(width, height, view.scenePixelCap);
    if (size.width == width && size.height == height) {
        DrawScene(view, width, height);
        return;
    }
    GLint screen = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &screen);
    if (!target_ || target_->width != size.width || target_->height != size.height) {
        target_.reset();
        target_ = std::make_unique<SceneTarget>(size.width, size.height);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(screen));
    }
    if (!target_->complete) {
        // A GL that cannot draw into the texture draws at the screen's size.
        DrawScene(view, width, height);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target_->fbo);
    DrawScene(view, size.width, size.height);
    // A drawn stretch rather than a framebuffer blit: a blit cannot scale into
    // a multisampled window.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(screen));
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    Compiled(stretchProgram_, "scene stretch", kStretchVs, kStretchFs).Use();
    glUniform1i(stretchProgram_.Uniform("uScene"), 0);
    target_->color.Bind(0);
    emptyVao_.Bind();
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_BLEND);
    glBindVertexArray(0);
    ++drawCalls_;
}

void SceneRenderer::DrawScene(const SceneView& view, int width, int height) {
    glViewport(0, 0, width, height);
    viewProjection_ = view.projection * view.view;
    glClearColor(view.clearColor.x, view.clearColor.y, view.clearColor.z, 1);
    glClearDepthf(1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    DrawMeshes(view.opaque, false, view);
    if (!view.skyRamp.empty()) DrawSky(view);

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawShadows(view);
    // See-through panels and world sprites show from both sides.
    glDisable(GL_CULL_FACE);
    DrawMeshes(view.transparent, true, view);
    DrawBillboards(view);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

void SceneRenderer::DrawSky(const SceneView& view) {
    if (view.skyRamp != skyUploaded_) {
        skyTexture_.Upload(view.skyRampWidth, view.skyRampHeight, 4, view.skyRamp.data());
        skyUploaded_ = view.skyRamp;
    }
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    Compiled(skyProgram_, "sky", kSkyVs, kSkyFs).Use();
    glm::mat4 inv = glm::inverse(viewProjection_);
    glUniformMatrix4fv(skyProgram_.Uniform("uInvViewProj"), 1, GL_FALSE, &inv[0][0]);
    glUniform3fv(skyProgram_.Uniform("uEye"), 1, &view.eye.x);
    glUniform1i(skyProgram_.Uniform("uRamp"), 0);
    glUniform2i(skyProgram_.Uniform("uCells"), kSkyColumns, kSkyRows);
    skyTexture_.Bind(0);
    emptyVao_.Bind();
    glDrawArrays(GL_TRIANGLES, 0, 6 * kSkyColumns * kSkyRows);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    ++drawCalls_;
}

void SceneRenderer::DrawMeshes(const std::vector<MeshInstance>& list, bool sorted,
                               const SceneView& view) {
    if (list.empty()) return;
    const int fog = view.fog ? std::clamp(view.fogMode, 0, 2) + 1 : 0;
    gl::Program& program = MeshProgram(fog);
    program.Use();
    glUniformMatrix4fv(program.Uniform("uViewProj"), 1, GL_FALSE, &viewProjection_[0][0]);
    glUniform3fv(program.Uniform("uEye"), 1, &view.eye.x);
    Vec3 light = glm::normalize(view.lightDirection);
    glUniform3fv(program.Uniform("uLightDir"), 1, &light.x);
    glUniform3fv(program.Uniform("uLightColor"), 1, &view.lightColor.x);
    glUniform3fv(program.Uniform("uAmbient"), 1, &view.ambient.x);
    if (fog) {
        glUniform3fv(program.Uniform("uFogColor"), 1, &view.fogColor.x);
        glUniform2f(program.Uniform("uFogLinear"), view.fogEnd,
                    1.0f / std::max(view.fogEnd - view.fogStart, 0.001f));
        glUniform1f(program.Uniform("uFogDensity"), view.fogDensity);
    }

    auto drawRun = [&](const MeshData* mesh, const InstanceData* data, size_t count) {
        GpuMesh& g = Upload(*mesh);
        g.vao.Bind();
        g.instances.Upload(GL_ARRAY_BUFFER, data, count * sizeof(InstanceData));
        glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr,
                                GLsizei(count));
        ++drawCalls_;
    };

    if (!sorted) {
        // Group by mesh, keeping the first-seen order of meshes.
        order_.clear();
        for (auto& entry : groups_) entry.second.clear();
        for (const MeshInstance& m : list) {
            if (!m.mesh) continue;
            auto& g = groups_[m.mesh];
            if (g.empty()) order_.push_back(m.mesh);
            g.push_back({m.model, m.color});
        }
        // Nearest groups first, so the depth test spares the shading of what
        // they hide (the software renderer gains most from it).
        nearest_.clear();
        for (const MeshData* mesh : order_) {
            float best = 1e30f;
            Vec3 centre = (mesh->boundsMin + mesh->boundsMax) * 0.5f;
            for (const InstanceData& d : groups_[mesh])
                best = std::min(best, glm::length(Vec3(d.model * Vec4(centre, 1)) - view.eye));
            nearest_.push_back({best, mesh});
        }
        std::stable_sort(nearest_.begin(), nearest_.end(),
                         [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [dist, mesh] : nearest_) {
            auto& g = groups_[mesh];
            drawRun(mesh, g.data(), g.size());
        }
        return;
    }

    // Back to front; consecutive instances of one mesh still share a call.
    std::vector<std::pair<float, const MeshInstance*>> byDepth;
    byDepth.reserve(list.size());
    for (const MeshInstance& m : list) {
        if (!m.mesh) continue;
        Vec3 p(m.model[3]);
        byDepth.push_back({glm::length(p - view.eye), &m});
    }
    std::stable_sort(byDepth.begin(), byDepth.end(),
                     [](auto& a, auto& b) { return a.first > b.first; });
    size_t i = 0;
    while (i < byDepth.size()) {
        const MeshData* mesh = byDepth[i].second->mesh;
        scratch_.clear();
        while (i < byDepth.size() && byDepth[i].second->mesh == mesh) {
            scratch_.push_back({byDepth[i].second->model, byDepth[i].second->color});
            ++i;
        }
        drawRun(mesh, scratch_.data(), scratch_.size());
    }
}

void SceneRenderer::DrawShadows(const SceneView& view) {
    if (view.shadows.empty()) return;
    quadScratch_.clear();
    for (const ShadowBlob& s : view.shadows) {
        quadScratch_.insert(quadScratch_.end(),
                            {s.position.x, s.position.y + 0.015f, s.position.z, s.radius});
    }
    Compiled(shadowProgram_, "shadow", kShadowVs, kShadowFs).Use();
    glUniformMatrix4fv(shadowProgram_.Uniform("uViewProj"), 1, GL_FALSE, &viewProjection_[0][0]);
    glUniform1f(shadowProgram_.Uniform("uStrength"), view.shadows.front().strength);
    quadVao_.Bind();
    quadInstances_.Upload(GL_ARRAY_BUFFER, quadScratch_.data(),
                          quadScratch_.size() * sizeof(float));
    gl::FloatAttribute(1, 4, 4 * sizeof(float), 0, 1);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -1);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(view.shadows.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisableVertexAttribArray(1);
    ++drawCalls_;
}

void SceneRenderer::DrawBillboards(const SceneView& view) {
    if (view.billboards.empty()) return;
    quadScratch_.clear();
    for (const Billboard& b : view.billboards) {
        quadScratch_.insert(quadScratch_.end(),
                            {b.position.x, b.position.y, b.position.z, b.size, b.color.x, b.color.y,
                             b.color.z, b.color.w, b.rotation, float(int(b.sprite))});
    }
    Compiled(billboardProgram_, "billboard", kBillboardVs, kBillboardFs).Use();
    glUniformMatrix4fv(billboardProgram_.Uniform("uView"), 1, GL_FALSE, &view.view[0][0]);
    glUniformMatrix4fv(billboardProgram_.Uniform("uProj"), 1, GL_FALSE, &view.projection[0][0]);
    glUniform1f(billboardProgram_.Uniform("uCells"), float(particles_.cells()));
    glUniform1i(billboardProgram_.Uniform("uAtlas"), 0);
    particles_.texture().Bind(0);
    quadVao_.Bind();
    quadInstances_.Upload(GL_ARRAY_BUFFER, quadScratch_.data(),
                          quadScratch_.size() * sizeof(float));
    const size_t stride = 10 * sizeof(float);
    gl::FloatAttribute(1, 4, stride, 0, 1);
    gl::FloatAttribute(2, 4, stride, 4 * sizeof(float), 1);
    gl::FloatAttribute(3, 2, stride, 8 * sizeof(float), 1);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(view.billboards.size()));
    for (GLuint a : {1u, 2u, 3u}) glDisableVertexAttribArray(a);
    ++drawCalls_;
}

}  // namespace sr::present
