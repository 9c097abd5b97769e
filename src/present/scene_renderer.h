#pragma once
// Draws a SceneView: sky, meshes (instanced by mesh), blob shadows,
// transparent meshes, billboard particles.

#include <map>
#include <memory>
#include <vector>

#include "present/frame.h"
#include "present/gl.h"

namespace sr::present {

class SpriteAtlas;

class SceneRenderer {
public:
    // Needs a current GL context; `particles` holds the billboard looks.
    explicit SceneRenderer(const SpriteAtlas& particles);
    ~SceneRenderer();

    // Draws into the bound framebuffer, through a smaller texture when the
    // screen has more pixels than view.scenePixelCap.
    void Draw(const SceneView& view, int width, int height);

    // Number of draw calls of the last frame (for the bench).
    int drawCalls() const { return drawCalls_; }

private:
    struct GpuMesh;
    struct SceneTarget;
    struct InstanceData {
        glm::mat4 model;
        Vec4 color;
    };
    GpuMesh& Upload(const MeshData& mesh);
    // The mesh program for a fog formula (0 none, 1 linear, 2 exp, 3 exp squared),
    // built on first use.
    gl::Program& MeshProgram(int fog);
    void DrawScene(const SceneView& view, int width, int height);
    void DrawSky(const SceneView& view);
    void DrawMeshes(const std::vector<MeshInstance>& list, bool sorted, const SceneView& view);
    void DrawShadows(const SceneView& view);
    void DrawBillboards(const SceneView& view);

    const SpriteAtlas& particles_;
    gl::Program meshPrograms_[4];  // by fog formula
    gl::Program skyProgram_, shadowProgram_, billboardProgram_, stretchProgram_;
    std::unique_ptr<SceneTarget> target_;
    gl::VertexArray emptyVao_;
    gl::Texture skyTexture_;
    std::vector<uint8_t> skyUploaded_;
    std::map<const MeshData*, std::unique_ptr<GpuMesh>> meshes_;
    std::vector<InstanceData> scratch_;
    // Per-mesh instance lists of the opaque pass, kept to reuse their storage.
    std::map<const MeshData*, std::vector<InstanceData>> groups_;
    std::vector<const MeshData*> order_;
    std::vector<std::pair<float, const MeshData*>> nearest_;
    gl::VertexArray quadVao_;
    gl::Buffer quadVbo_, quadInstances_;
    std::vector<float> quadScratch_;
    glm::mat4 viewProjection_{1.0f};
    int drawCalls_ = 0;
};

}  // namespace sr::present
