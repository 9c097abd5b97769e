// Render data: texture pixels (the sky's colour ramp), material copies per
// renderer, named materials shared through content, and the world's settings.

#include <gtest/gtest.h>

#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/services_fixture.h"

namespace sr {
namespace {

class RenderTest : public test::ServicesTest {};

Gradient BlueToRed() {
    Gradient g;
    g.colorKeys = {{Color{0, 0, 1, 1}, 0}, {Color{1, 0, 0, 1}, 1}};
    g.alphaKeys = {{1, 0}, {1, 1}};
    return g;
}

// The ramp the sky reads: 128 x 2, pixel x holds the gradient at x / 128.
TexturePtr Ramp(const Gradient& g, TextureFormat format = TextureFormat::RGBA32) {
    auto t = std::make_shared<Texture>(128, 2, format);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 128; ++x) t->SetPixel(x, y, g.Evaluate(float(x) / 128.0f));
    t->Apply();
    return t;
}

TEST_F(RenderTest, RampTextureHoldsTheGradientAtEightBitsPerChannel) {
    Gradient g = BlueToRed();
    TexturePtr ramp = Ramp(g);
    EXPECT_EQ(ramp->width(), 128);
    EXPECT_EQ(ramp->height(), 2);
    EXPECT_EQ(ramp->version(), 1u);
    for (int x : {0, 1, 64, 127}) {
        SCOPED_TRACE(x);
        Color want = g.Evaluate(float(x) / 128.0f);
        for (int y : {0, 1}) {
            Color got = ramp->GetPixel(x, y);
            EXPECT_NEAR(got.r, want.r, 0.51f / 255);
            EXPECT_NEAR(got.b, want.b, 0.51f / 255);
            EXPECT_FLOAT_EQ(got.r * 255, std::round(got.r * 255));  // stored as bytes
        }
    }
    // The last column stops short of the gradient's end.
    EXPECT_LT(ramp->GetPixel(127, 0).r, 1.0f);
    auto bytes = ramp->ToRGBA8();
    ASSERT_EQ(bytes.size(), 128u * 2 * 4);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[2], 255);       // pixel (0, 0) is blue
    EXPECT_EQ(bytes[64 * 4], 128);  // the middle is half red (0.5 rounds to 128)

    TexturePtr exact = Ramp(g, TextureFormat::RGBAFloat);
    EXPECT_FLOAT_EQ(exact->GetPixel(1, 0).r, g.Evaluate(1.0f / 128).r);
    // Off the texture: writes ignored, reads clamp to the edge.
    exact->SetPixel(500, 0, Color{0, 1, 0, 1});
    EXPECT_EQ(exact->GetPixel(500, 9), exact->GetPixel(127, 1));
}

TEST_F(RenderTest, RendererMaterialIsItsOwnCopyAndSharedMaterialIsShared) {
    auto shared = std::make_shared<Material>("step");
    std::vector<MeshRenderer*> steps;
    for (int i = 0; i < 3; ++i) {
        auto& r = world().CreateObject("Step").AddComponent<MeshRenderer>();
        r.SetSharedMaterial(shared);
        steps.push_back(&r);
    }
    steps[0]->material().color = Color{1, 0, 0, 1};
    steps[1]->material().color = Color{0, 1, 0, 1};
    EXPECT_EQ(shared->color, Color{});  // the shared one is untouched
    EXPECT_EQ(steps[0]->sharedMaterial()->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(&steps[0]->material(), &steps[0]->material());  // copied once
    EXPECT_EQ(steps[0]->sharedMaterial()->name, "step (Instance)");
    EXPECT_EQ(steps[2]->sharedMaterial(), shared);

    // A clone shares the original's copy until it makes its own.
    GameObject& copy = world().Instantiate(steps[0]->gameObject());
    auto* cr = copy.GetComponent<MeshRenderer>();
    EXPECT_EQ(cr->sharedMaterial(), steps[0]->sharedMaterial());
    cr->material().color = Color{0, 0, 1, 1};
    EXPECT_EQ(steps[0]->sharedMaterial()->color, (Color{1, 0, 0, 1}));

    // Slots set as the renderer's own are not copied again.
    auto hair = std::make_shared<Material>("hair");
    steps[2]->SetMaterial(1, hair);
    EXPECT_EQ(steps[2]->materials()[1], hair);
    EXPECT_NE(steps[2]->materials()[0], shared);
}

TEST_F(RenderTest, NamedMaterialsAreSharedAndSceneSettingsApplyPerScene) {
    Write("materials/sky.json", R"({"shader": "sky", "color": "#336699",
        "floats": {"_Exposure": 1.5}, "textures": {"_MainTex": "clouds"}})");
    LoadSceneJson(R"({"objects": [
        {"name": "Env", "components": [{"type": "SceneRenderSettings", "fog": true,
            "fogColor": [1, 0.5, 0], "skybox": "sky", "ambientLight": "#808080"}]},
        {"name": "Sun", "rotation": [50, -30, 0], "components": [
            {"type": "Light", "intensity": 1.2, "color": "#fff4d6"}]},
        {"name": "Lamp", "active": false, "components": [
            {"type": "Light", "lightType": "Point", "range": 4}]},
        {"name": "Ground", "components": [{"type": "MeshRenderer", "mesh": "plane",
            "materials": ["sky", {"color": [0.2, 0.8, 0.2]}], "castShadows": false}]}]})");
    RenderSettings& rs = RenderSettings::Current();
    EXPECT_TRUE(rs.fog);
    EXPECT_EQ(rs.fogColor, (Color{1, 0.5f, 0, 1}));
    ASSERT_TRUE(rs.skybox);
    EXPECT_EQ(rs.skybox->shader, "sky");
    EXPECT_FLOAT_EQ(rs.skybox->GetFloat("_Exposure"), 1.5f);
    EXPECT_EQ(rs.skybox->mainTexture()->image(), "clouds");

    auto* ground = Find("Ground").GetComponent<MeshRenderer>();
    ASSERT_EQ(ground->sharedMaterials.size(), 2u);
    EXPECT_EQ(ground->sharedMaterials[0], rs.skybox);  // one material behind one name
    EXPECT_FALSE(ground->castShadows);
    EXPECT_EQ(ground->mesh, "plane");

    // What the game does with the sky: a ramp on the shared material shows everywhere.
    rs.skybox->SetTexture("_RampTex", Ramp(BlueToRed()));
    EXPECT_TRUE(Material::Load("sky")->GetTexture("_RampTex"));

    auto& render = world().Service<RenderService>();
    EXPECT_EQ(render.lights().size(), 1u);  // the lamp is off
    EXPECT_EQ(Find("Lamp").GetComponent<Light>()->type, LightType::Point);
    EXPECT_NEAR(render.lights()[0]->direction().y, -std::sin(glm::radians(50.0f)), 1e-4f);
    EXPECT_EQ(render.renderers().size(), 1u);
    Find("Ground").SetActive(false);
    EXPECT_TRUE(render.renderers().empty());

    // The next scene starts from the defaults.
    LoadSceneJson(R"({"objects": [{"name": "Empty"}]})");
    EXPECT_FALSE(RenderSettings::Current().fog);
    EXPECT_FALSE(RenderSettings::Current().skybox);
}

TEST_F(RenderTest, MaterialMistakesAreReported) {
    Write("materials/bad.json", R"({"colour": [1, 0, 0]})");
    struct Case {
        const char* materials;
        std::vector<std::string> inMessage;
    };
    for (const Case& c : {
             Case{R"(["nothere"])", {"/materials/0", "materials/nothere.json"}},
             Case{R"(["bad"])", {"materials/bad.json", "unknown field \"colour\""}},
             Case{R"([{"color": "red"}])", {"/materials/0/color"}},
             Case{R"(["/etc/passwd"])", {"/materials/0", "material name"}},
         }) {
        SCOPED_TRACE(c.materials);
        std::string msg = LoadError(std::string(R"({"objects": [{"name": "X", "components": [
            {"type": "MeshRenderer", "materials": )") +
                                    c.materials + "}]}]}");
        for (const std::string& part : c.inMessage)
            EXPECT_NE(msg.find(part), std::string::npos) << msg;
    }
}

}  // namespace
}  // namespace sr
