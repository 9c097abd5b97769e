// Refs, Instantiate with remapped references, scenes and kept objects.

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "support/world_fixture.h"

namespace sr {
namespace {

// Exercises the lifetime and linking of objects: refs, deferred destruction, copies of whole
// trees, scene loading and parenting. Linker holds refs to objects, components and transforms, and
// serves both the copy test and the scene test; Keeper marks its own object to outlive a scene
// load. Destroy only queues an object, and world().Step() carries it out at the end of the frame,
// so tests step before they expect a ref to read empty.
class Linker : public Behaviour {
public:
    Ref<GameObject> target;
    Ref<Linker> peer;
    Ref<Transform> point;
    std::vector<Ref<GameObject>> list;
    int value = 0;
    static int awakeCount;
    // These names are the keys that the scene JSON in SceneLoadOrderAndLookup uses, so renaming
    // one here means changing it there.
    static void Describe(TypeInfo<Linker>& t) {
        t.field("target", &Linker::target)
            .field("peer", &Linker::peer)
            .field("point", &Linker::point)
            .field("list", &Linker::list)
            .field("value", &Linker::value);
    }

protected:
    void Awake() override { ++awakeCount; }
};
int Linker::awakeCount = 0;
SR_COMPONENT(Linker);

class Keeper : public Behaviour {
public:
    static void Describe(TypeInfo<Keeper>&) {}

protected:
    // The object marks itself, so a scene only has to carry this component to keep it.
    void Awake() override { DontDestroyOnLoad(gameObject()); }
};
SR_COMPONENT(Keeper);

using ObjectsTest = test::WorldTest;

TEST_F(ObjectsTest, RefReadsEmptyAfterDestroyAtTheEndOfTheFrame) {
    GameObject& g = world().CreateObject("X");
    Ref<GameObject> r(&g);
    Ref<Transform> t(&g.transform());
    Destroy(&g);
    // Still set, because the object lives on until the step ends the frame. Its transform then
    // goes with it.
    EXPECT_TRUE(r);
    world().Step();
    EXPECT_FALSE(r);
    EXPECT_FALSE(t);
    EXPECT_EQ(r.get(), nullptr);
}

TEST_F(ObjectsTest, InstantiateRemapsReferencesInsideTheCopy) {
    GameObject& outside = world().CreateObject("Outside");
    GameObject& root = world().CreateObject("Root");
    GameObject& child = world().CreateObject("Child", &root.transform());
    auto& a = root.AddComponent<Linker>();
    auto& b = child.AddComponent<Linker>();
    a.target = &child;
    a.peer = &b;
    a.point = &child.transform();
    // One entry for each case: a descendant, an object outside the tree, and the copied root
    // itself.
    a.list = {&child, &outside, &root};
    a.value = 7;
    b.target = &outside;
    // The two linkers point at each other, so whichever is copied first refers to one whose copy
    // does not exist yet. References can only be settled once the whole tree has been made.
    b.peer = &a;

    GameObject& copy = Instantiate(root);
    auto* ca = copy.GetComponent<Linker>();
    ASSERT_NE(ca, nullptr);
    GameObject* cchild = copy.Find("Child");
    ASSERT_NE(cchild, nullptr);
    auto* cb = cchild->GetComponent<Linker>();
    EXPECT_EQ(ca->value, 7);
    EXPECT_EQ(ca->target.get(), cchild);
    EXPECT_EQ(ca->peer.get(), cb);
    EXPECT_EQ(ca->point.get(), &cchild->transform());
    EXPECT_EQ(ca->list[0].get(), cchild);
    EXPECT_EQ(ca->list[1].get(), &outside);  // outside the tree: unchanged
    EXPECT_EQ(ca->list[2].get(), &copy);
    EXPECT_EQ(cb->target.get(), &outside);
    EXPECT_EQ(cb->peer.get(), ca);
}

TEST_F(ObjectsTest, InstantiateWithPlacementAndParent) {
    GameObject& parent = world().CreateObject("P");
    parent.transform().SetPosition({10, 0, 0});
    GameObject& original = world().CreateObject("O");
    // The position given is in world space even with a parent: under a parent at x = 10, world x =
    // 1 becomes local 1 - 10 = -9.
    GameObject& copy = Instantiate(original, {1, 2, 3}, math::Euler(0, 90, 0), &parent.transform());
    EXPECT_EQ(copy.transform().parent(), &parent.transform());
    EXPECT_NEAR(copy.transform().position().x, 1, 1e-5);
    EXPECT_NEAR(copy.transform().localPosition().x, -9, 1e-5);
    EXPECT_NEAR(copy.transform().eulerAngles().y, 90, 1e-3);
}

TEST_F(ObjectsTest, SceneLoadOrderAndLookup) {
    // An object is referred to by its path, and a component by the path with a colon and its type.
    // Inner belongs to the first root, so its Linker comes before the one on Second.
    LoadSceneJson(R"({"objects": [
        {"name": "First", "children": [{"name": "Inner", "components": [{"type": "Linker", "value": 1}]}]},
        {"name": "Second", "components": [{"type": "Linker", "value": 2, "target": "First/Inner",
                                           "peer": "First/Inner:Linker"}]}
    ]})");
    auto* first = FindFirstObjectOfType<Linker>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, 1);
    auto* second = Find("Second").GetComponent<Linker>();
    EXPECT_EQ(second->target.get(), &Find("First/Inner"));
    EXPECT_EQ(second->peer.get(), first);
    // Inner is not switched off itself; its inactive parent is enough to hide its Linker from the
    // default search. Passing true includes inactive objects.
    Find("First").SetActive(false);
    EXPECT_EQ(FindFirstObjectOfType<Linker>(), second);
    EXPECT_EQ(FindFirstObjectOfType<Linker>(true), first);
}

TEST_F(ObjectsTest, KeptObjectsSurviveASceneReload) {
    world().SetBuildList({"a.json"});
    LoadSceneJson(R"({"objects": [{"name": "Kept", "components": [{"type": "Keeper"}]},
                                   {"name": "Gone"}]})");
    // These refs are taken before the second load, so they tell afterwards which objects it
    // removed.
    Ref<GameObject> kept(&Find("Kept")), gone(&Find("Gone"));
    LoadSceneJson(R"({"objects": [{"name": "New"}]})");
    EXPECT_TRUE(kept);
    EXPECT_FALSE(gone);
    auto roots = world().Roots();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->name, "New");  // scene roots first, kept ones after
    EXPECT_EQ(roots[1]->name, "Kept");
}

TEST_F(ObjectsTest, ReparentingKeepsWorldPlacement) {
    GameObject& a = world().CreateObject("A");
    a.transform().SetPosition({5, 0, 0});
    a.transform().SetLocalScale({2, 2, 2});
    GameObject& b = world().CreateObject("B");
    b.transform().SetPosition({1, 1, 1});
    b.transform().SetParent(&a.transform());
    EXPECT_NEAR(b.transform().position().x, 1, 1e-5);
    // The parent's scale counts as well as its position: (1 - 5) / 2 = -2.
    EXPECT_NEAR(b.transform().localPosition().x, -2, 1e-5);
    // With false the local values stay and the world placement changes, so local x = -2 becomes
    // world x = -2.
    b.transform().SetParent(nullptr, false);
    EXPECT_NEAR(b.transform().position().x, -2, 1e-5);
}

TEST_F(ObjectsTest, SpawnAndDestroyHundredsKeepsTheTableBounded) {
    // 5000 objects come and go in total. Leaking even one per frame would leave 50 extra, well
    // over the slack of 10.
    size_t before = ObjectTable::LiveCount();
    for (int f = 0; f < 50; ++f) {
        for (int i = 0; i < 100; ++i) Destroy(&world().CreateObject("tmp"));
        world().Step();
    }
    EXPECT_LE(ObjectTable::LiveCount(), before + 10);
}

// Looks up a sibling by name when destroyed, while the frame's other
// destructions are still under way.
class SiblingLookup : public Behaviour {
public:
    std::string sibling;
    // Static, so the result can still be read once the component is gone.
    static GameObject* found;
    static void Describe(TypeInfo<SiblingLookup>&) {}

protected:
    // Needs an object with a parent, as the pointer is used unchecked. The hook runs while the
    // child can still reach that parent.
    void OnDestroy() override { found = transform().parent()->gameObject().Find(sibling); }
};
GameObject* SiblingLookup::found = nullptr;
SR_COMPONENT(SiblingLookup);

TEST_F(ObjectsTest, DestroyingSiblingsKeepsTheOthersInOrder) {
    GameObject& parent = world().CreateObject("P");
    std::vector<Ref<GameObject>> kids;
    for (int i = 0; i < 8; ++i)
        kids.emplace_back(&world().CreateObject("C" + std::to_string(i), &parent.transform()));
    // C1 goes first; C7 asks for it from its own destroy hook in the same frame.
    kids[7]->AddComponent<SiblingLookup>().sibling = "C1";
    // The order matters: C1 is queued before C7, so it must already be out of the parent's list
    // when C7's hook searches. The mix of first, last and middle positions tests removal out of
    // index order.
    for (int i : {1, 7, 4, 2}) Destroy(kids[size_t(i)].get());
    world().Step();
    EXPECT_EQ(SiblingLookup::found, nullptr);
    std::vector<std::string> left;
    for (int i = 0; i < parent.transform().childCount(); ++i)
        left.push_back(parent.transform().GetChild(i).gameObject().name);
    // Filling a gap with the last child would be quicker but would break this order.
    EXPECT_EQ(left, (std::vector<std::string>{"C0", "C3", "C5", "C6"}));
    for (int i : {1, 7, 4, 2}) EXPECT_FALSE(kids[size_t(i)]);
    EXPECT_EQ(kids[3]->transform().parent(), &parent.transform());
    // Children and their parent in one frame, the parent last.
    Ref<GameObject> p(&parent);
    // C0 and C5 are queued by themselves and again through their parent, and must cope with both.
    // C3 and C6 go only because the parent does.
    Destroy(kids[0].get());
    Destroy(kids[5].get());
    Destroy(&parent);
    world().Step();
    EXPECT_FALSE(p);
    for (const auto& k : kids) EXPECT_FALSE(k);
}

}  // namespace
}  // namespace sr
