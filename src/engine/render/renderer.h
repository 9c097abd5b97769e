#pragma once
// What the window draws: meshes with materials.
//
// - `mesh` names a procedural mesh ("cube", "plane", "cylinder", "sphere",
//   "capsule", "bill", "character", "coin", ...); the window decides its look
//   and falls back to a cube for names it does not know.
// - Material slots: `sharedMaterial()` / `sharedMaterials` are shared with
//   every other user; `material()` / `materials()` give this renderer its own
//   copies on first use (so colouring one step does not colour them all);
//   SetMaterial / SetMaterials put materials in the slots as this renderer's own.
// - Enabled renderers on active objects are listed by the RenderService (in no
//   particular order).

#include <string>
#include <vector>

#include "engine/render/material.h"

namespace sr {

class Renderer : public Behaviour {
public:
    int frameHooks() const override { return 0; }  // driven by its service
    std::string mesh = "cube";
    std::vector<MaterialPtr> sharedMaterials;  // content field "materials"
    bool castShadows = true;
    bool receiveShadows = true;

    template <class T>
    static void DescribeFields(TypeInfo<T>& type) {
        type.field("mesh", &Renderer::mesh)
            .field("materials", &Renderer::sharedMaterials)
            .field("castShadows", &Renderer::castShadows)
            .field("receiveShadows", &Renderer::receiveShadows);
    }

    MaterialPtr sharedMaterial() const;
    void SetSharedMaterial(MaterialPtr m);
    // This renderer's own material of slot 0 (a copy of the shared one on first
    // use; a new white material when the slot was empty).
    Material& material();
    void SetMaterial(MaterialPtr m);
    // Own copies of every slot.
    std::vector<MaterialPtr> materials();
    void SetMaterials(std::vector<MaterialPtr> ms);
    // Puts a material in one slot as this renderer's own (grows the list).
    void SetMaterial(size_t slot, MaterialPtr m);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderService;
    MaterialPtr& Own(size_t slot);
    std::vector<bool> owned_;
    size_t listIndex_ = 0;  // in RenderService::renderers()
};

class MeshRenderer : public Renderer {
public:
    static void Describe(TypeInfo<MeshRenderer>& type) { DescribeFields(type); }
};

// A mesh the window poses from the animator on its object or a parent.
class SkinnedMeshRenderer : public Renderer {
public:
    SkinnedMeshRenderer() { mesh = "character"; }
    static void Describe(TypeInfo<SkinnedMeshRenderer>& type) { DescribeFields(type); }
};

}  // namespace sr
