// Cameras: projection to and from the screen, the choice of the main camera,
// and rigs driving it.

#include <gtest/gtest.h>

#include "engine/camera/camera_rig.h"
#include "engine/services_fixture.h"

namespace sr {
namespace {

void ExpectNear(const Vec3& got, const Vec3& want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

class CameraTest : public test::ServicesTest {
protected:
    Camera& MakeCamera(const std::string& name, float depth = 0, const char* tag = "Untagged") {
        GameObject& g = world().CreateObject(name);
        g.tag = tag;
        Camera& c = g.AddComponent<Camera>();
        c.depth = depth;
        return c;
    }
};

TEST_F(CameraTest, WorldToScreenOfAKnownCamera) {
    world().SetScreenSize(1000, 500);
    Camera& cam = MakeCamera("Main");
    cam.fieldOfView = 90;
    cam.transform().SetPosition({0, 1, -10});
    struct Case {
        Vec3 world, screen;
    };
    for (Case c : {Case{{0, 1, 0}, {500, 250, 10}},  // straight ahead: the centre
                   Case{{5, 1, 0}, {625, 250, 10}},  // right: x grows
                   Case{{0, 6, 0}, {500, 375, 10}},  // up: y grows from the bottom
                   Case{{-20, -19, 10}, {250, 0, 20}}}) {
        SCOPED_TRACE(c.world.x);
        ExpectNear(cam.WorldToScreenPoint(c.world), c.screen);
        ExpectNear(cam.ScreenToWorldPoint(c.screen), c.world);
        // The matrices the window draws with agree.
        glm::vec4 clip = cam.projectionMatrix() * cam.worldToCameraMatrix() * glm::vec4(c.world, 1);
        EXPECT_NEAR((clip.x / clip.w * 0.5f + 0.5f) * 1000, c.screen.x, 1e-2f);
        EXPECT_NEAR((clip.y / clip.w * 0.5f + 0.5f) * 500, c.screen.y, 1e-2f);
    }
    EXPECT_LT(cam.WorldToScreenPoint({0, 1, -20}).z, 0);  // behind the camera

    cam.transform().SetEulerAngles({0, 90, 0});  // looking along +x
    ExpectNear(cam.WorldToScreenPoint({10, 1, -10}), {500, 250, 10});
    Ray ray = cam.ScreenPointToRay({500, 250, 0});
    ExpectNear(ray.direction, {1, 0, 0});
    ExpectNear(ray.origin, {cam.nearClipPlane, 1, -10});
    Ray corner = cam.ScreenPointToRay({1000, 500, 0});
    EXPECT_LT(corner.direction.z, 0);  // the camera's right is world -z when it faces +x
    EXPECT_GT(corner.direction.y, 0);
}

TEST_F(CameraTest, MainCameraPrefersTheTagThenDepth) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& low = MakeCamera("Low", 0);
    Camera& high = MakeCamera("High", 5);
    EXPECT_EQ(Camera::main(), &high);
    Camera& tagged = MakeCamera("Tagged", -1, "MainCamera");
    EXPECT_EQ(Camera::main(), &tagged);
    tagged.SetEnabled(false);
    EXPECT_EQ(Camera::main(), &high);
    high.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), &low);
}

class CameraRigTest : public CameraTest {
protected:
    CameraRigTest() {
        cam = &MakeCamera("Main Camera", 0, "MainCamera");
        player = &world().CreateObject("Player");
    }
    CameraRig& MakeRig(const std::string& name, int priority, Vec3 offset) {
        CameraRig& r = world().CreateObject(name).AddComponent<CameraRig>();
        r.follow = &player->transform();
        r.lookAt = &player->transform();
        r.priority = priority;
        r.offset = offset;
        return r;
    }
    Vec3 camPos() { return cam->transform().position(); }
    Camera* cam = nullptr;
    GameObject* player = nullptr;
};

TEST_F(CameraRigTest, LiveRigDrivesTheMainCameraAfterTheFrame) {
    CameraRig& run = MakeRig("MovingCamera", 10, {0, 5, -8});
    run.fieldOfView = 65;
    Step();
    ExpectNear(camPos(), {0, 5, -8});
    ExpectNear(cam->transform().forward(), glm::normalize(Vec3(0, -5, 8)));
    EXPECT_FLOAT_EQ(cam->fieldOfView, 65);

    player->transform().SetPosition({1, 0, 20});
    run.offset += Vec3(0, 0, -1.25f);  // what a screen-shape adjustment does to the offset
    Step();
    ExpectNear(camPos(), {1, 5, 10.75f});

    // Same priority: the rig enabled last is live; a higher priority beats both.
    CameraRig& finish = MakeRig("FinishCamera", 10, {0, 2, 4});
    Step();
    EXPECT_TRUE(finish.isLive());
    ExpectNear(camPos(), {1, 2, 24});
    CameraRig& close = MakeRig("CameraView", 20, {3, 1, 0});
    close.fieldOfView = 40;
    Step();
    ExpectNear(camPos(), {4, 1, 20});
    EXPECT_FLOAT_EQ(cam->fieldOfView, 40);
    close.gameObject().SetActive(false);
    finish.gameObject().SetActive(false);
    Step();
    EXPECT_TRUE(run.isLive());
    ExpectNear(camPos(), {1, 5, 10.75f});

    // Field of view animated on the rig reaches the camera.
    run.fieldOfView = 50;
    Step();
    EXPECT_FLOAT_EQ(cam->fieldOfView, 50);
}

TEST_F(CameraRigTest, DampingEasesAndBlendsMoveBetweenRigs) {
    CameraRig& rig = MakeRig("Rig", 10, {0, 0, -5});
    rig.damping = 1;
    Step();  // a new rig snaps
    ExpectNear(camPos(), {0, 0, -5});
    player->transform().SetPosition({0, 0, 10});
    Step();
    EXPECT_GT(camPos().z, -5.0f);
    EXPECT_LT(camPos().z, 0.0f);
    RunSeconds(1.5f);
    EXPECT_NEAR(camPos().z, 5.0f, 0.1f);

    // A rig without targets stays where game code puts it.
    cam->blendTime = 1;
    GameObject& top = world().CreateObject("TopCamera");
    top.AddComponent<CameraRig>().priority = 10;
    top.transform().SetPosition({0, 20, 10});
    RunSeconds(0.5f);
    EXPECT_GT(camPos().y, 2.0f);
    EXPECT_LT(camPos().y, 18.0f);
    RunSeconds(0.6f);
    ExpectNear(camPos(), {0, 20, 10});
}

}  // namespace
}  // namespace sr
