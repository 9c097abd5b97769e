// The 3D pass.
//
// - Order: sky (no depth), opaque meshes, blob shadows (blended on the
//   ground, no depth write), transparent meshes back to front, billboards.
// - One draw call per mesh in the opaque pass: instances carry their model
//   matrix and colour.
// - Faces are shaded flat from screen derivatives of the world position, so
//   any scale of an instance shades right without a normal matrix.
// - Fog is linear in the distance to the eye, as the level's render settings
//   ask.

#include "present/scene_renderer.h"

#include <algorithm>
#include <cstring>

#include "present/sprite_atlas.h"

namespace sr::present {

namespace {

const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec3 aColor;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec4 vColor;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vColor = vec4(aColor * iColor.rgb, iColor.a);
    gl_Position = uViewProj * world;
}
)";

const char* kMeshFs = R"(
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uEye;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform float uFog;
uniform int uFogMode;
uniform float uFogDensity;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    vec3 toEye = uEye - vWorld;
    if (dot(n, toEye) < 0.0) n = -n;
    float diffuse = max(dot(n, uLightDir), 0.0);
    // Sky and ground bounce: faces looking up get a little more light.
    float hemi = 0.5 + 0.5 * n.y;
    vec3 lit = vColor.rgb * (uAmbient * (0.75 + 0.35 * hemi) + uLightColor * diffuse);
    float dist = length(toEye);
    float f;
    if (uFogMode == 0) {
        f = clamp((uFogRange.y - dist) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    } else if (uFogMode == 1) {
        f = exp(-uFogDensity * dist);
    } else {
        float k = uFogDensity * dist;
        f = exp(-k * k);
    }
    lit = mix(lit, mix(uFogColor, lit, f), uFog);
    fragColor = vec4(lit, vColor.a);
}
)";

const char* kSkyVs = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    // On the far plane: drawn after the opaque pass, it fills only what they left.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFs = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform sampler2D uRamp;
uniform vec3 uEye;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uEye);
    // The horizon is the middle of the ramp (the fog colour the level picks from
    // the same gradient), the sky above it climbs to the ramp's end.
    float t = clamp(0.5 + dir.y * 1.5, 0.0, 1.0);
    fragColor = vec4(texture(uRamp, vec2(t, 0.25)).rgb, 1.0);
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

SceneRenderer::GpuMesh& SceneRenderer::Upload(const MeshData& mesh) {
    auto& slot = meshes_[&mesh];
    if (slot) return *slot;
    slot = std::make_unique<GpuMesh>();
    GpuMesh& g = *slot;
    g.vao.Bind();
    g.vertices.Upload(GL_ARRAY_BUFFER, mesh.vertices.data(),
                      mesh.vertices.size() * sizeof(MeshVertex), GL_STATIC_DRAW);
    gl::FloatAttribute(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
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

void SceneRenderer::Draw(const SceneView& view, int width, int height) {
    drawCalls_ = 0;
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
    skyTexture_.Bind(0);
    emptyVao_.Bind();
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    ++drawCalls_;
}

void SceneRenderer::DrawMeshes(const std::vector<MeshInstance>& list, bool sorted,
                               const SceneView& view) {
    if (list.empty()) return;
    Compiled(meshProgram_, "mesh", kMeshVs, kMeshFs).Use();
    glUniformMatrix4fv(meshProgram_.Uniform("uViewProj"), 1, GL_FALSE, &viewProjection_[0][0]);
    glUniform3fv(meshProgram_.Uniform("uEye"), 1, &view.eye.x);
    Vec3 light = glm::normalize(view.lightDirection);
    glUniform3fv(meshProgram_.Uniform("uLightDir"), 1, &light.x);
    glUniform3fv(meshProgram_.Uniform("uLightColor"), 1, &view.lightColor.x);
    glUniform3fv(meshProgram_.Uniform("uAmbient"), 1, &view.ambient.x);
    glUniform3fv(meshProgram_.Uniform("uFogColor"), 1, &view.fogColor.x);
    glUniform2f(meshProgram_.Uniform("uFogRange"), view.fogStart, view.fogEnd);
    glUniform1f(meshProgram_.Uniform("uFog"), view.fog ? 1.0f : 0.0f);
    glUniform1i(meshProgram_.Uniform("uFogMode"), view.fogMode);
    glUniform1f(meshProgram_.Uniform("uFogDensity"), view.fogDensity);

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
