#pragma once
// A world with one physics step per frame (frame time = fixed step = 0.02 s)
// and small builders for bodies, colliders and a trigger log.

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "support/world_fixture.h"

namespace sr::test {

// Writes "<object> <enter|stay|exit> <other collider's object>" to a log and
// runs an optional action on each event.
class TriggerProbe : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    std::function<void(Collider&)> onEnter, onStay, onExit;

protected:
    void OnTriggerEnter(Collider& other) override { Hear("enter", other, onEnter); }
    void OnTriggerStay(Collider& other) override { Hear("stay", other, onStay); }
    void OnTriggerExit(Collider& other) override { Hear("exit", other, onExit); }

private:
    void Hear(const char* what, Collider& other, const std::function<void(Collider&)>& fn) {
        if (log) log->push_back(gameObject().name + " " + what + " " + other.gameObject().name);
        if (fn) fn(other);
    }
};

class PhysicsTest : public WorldTest {
protected:
    PhysicsTest() {
        options.frameTime = 0.02f;
        Restart(1);
    }
    // The logs the probes write to are gone by the time the world shuts down;
    // end the pairs silently, as a scene unload does.
    ~PhysicsTest() override { physics().SceneUnloading(); }

    PhysicsWorld& physics() { return world().Service<PhysicsWorld>(); }

    GameObject& Spawn(const std::string& name, const Vec3& position) {
        GameObject& g = world().CreateObject(name);
        g.transform().SetPosition(position);
        return g;
    }
    BoxCollider& AddBox(GameObject& g, const Vec3& size, bool trigger = false) {
        auto& c = g.AddComponent<BoxCollider>();
        c.SetSize(size);
        c.SetTrigger(trigger);
        return c;
    }
    SphereCollider& AddSphere(GameObject& g, float radius, bool trigger = false) {
        auto& c = g.AddComponent<SphereCollider>();
        c.SetRadius(radius);
        c.SetTrigger(trigger);
        return c;
    }
    Rigidbody& AddBody(GameObject& g, bool kinematic, bool gravity = true) {
        auto& b = g.AddComponent<Rigidbody>();
        b.isKinematic = kinematic;
        b.useGravity = gravity;
        return b;
    }
    TriggerProbe& Listen(GameObject& g, std::vector<std::string>& log) {
        auto& p = g.AddComponent<TriggerProbe>();
        p.log = &log;
        return p;
    }
};

}  // namespace sr::test
