// Filled images that stand in the world rather than on the interface: the
// store supplier's bar. Each is drawn as a box over its object, filled from
// its left edge by its fill amount, a little proud of the bar behind it.

#include <glm/gtc/matrix_transform.hpp>

#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "present/scene_reader.h"

namespace sr::present {

void SceneReader::ReadWorldBars(World& world, SceneView& scene) {
    const MeshLook& cube = LookOf("cube");
    for (Image* img : world.FindObjectsOfType<Image>()) {
        if (img->GetComponent<RectTransform>() || img->type != ImageType::Filled) continue;
        const float fill = img->fillAmount();
        if (fill <= 0.001f || img->color.a <= 0) continue;
        glm::mat4 model = img->transform().localToWorldMatrix();
        model = glm::translate(model, Vec3((fill - 1) * 0.5f, 0, 0));
        model = glm::scale(model, Vec3(fill, 0.75f, 1.5f));
        scene.opaque.push_back(
            {cube.mesh, model, Vec4(img->color.r, img->color.g, img->color.b, 1)});
    }
}

}  // namespace sr::present
