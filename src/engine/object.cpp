// Object ids and the table behind Ref.
//
// - Slot 0 is never used, so a default ObjectId reads empty.
// - Retiring bumps the slot's generation: every Ref to the old object reads
//   empty from then on, and the slot can be reused safely.

#include "engine/object.h"

namespace sr {

std::vector<ObjectTable::Slot>& ObjectTable::slots() {
    static std::vector<Slot> s(1);
    return s;
}

std::vector<uint32_t>& ObjectTable::freeList() {
    static std::vector<uint32_t> f;
    return f;
}

ObjectId ObjectTable::Register(Object* obj) {
    auto& s = slots();
    auto& f = freeList();
    uint32_t index;
    if (!f.empty()) {
        index = f.back();
        f.pop_back();
    } else {
        index = uint32_t(s.size());
        s.push_back({});
    }
    s[index].object = obj;
    return ObjectId{index, s[index].generation};
}

void ObjectTable::Retire(Object* obj) {
    if (!obj->alive_) return;
    obj->alive_ = false;
    auto& s = slots();
    ObjectId id = obj->id_;
    if (id.index == 0 || id.index >= s.size() || s[id.index].generation != id.generation) return;
    s[id.index].object = nullptr;
    s[id.index].generation++;
    freeList().push_back(id.index);
}

size_t ObjectTable::LiveCount() {
    size_t n = 0;
    for (auto& s : slots())
        if (s.object) ++n;
    return n;
}

Object::Object() {
    id_ = ObjectTable::Register(this);
}
Object::~Object() {
    ObjectTable::Retire(this);
}

}  // namespace sr
