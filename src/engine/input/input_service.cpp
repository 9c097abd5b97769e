// The finger on the screen.
//
// - Raw input is applied at the start of the frame, in arrival order, after
//   the sources (the script player) have fed theirs; a lift is held back to
//   the next frame when its down came in this frame.
// - A down goes to the control under the finger; that control holds the touch
//   and sees one held call per frame and the lift. If it stops being active
//   and enabled meanwhile, it is told the touch was cancelled instead.
// - A down anywhere but on the focused input field takes the focus away, as
//   does a line break in typed text (the enter key).
// - Suspended, the touch in progress is cancelled and new ones are ignored.

#include "engine/input/input_service.h"

#include <algorithm>

#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_service.h"

namespace sr {

namespace {

bool Takes(Component& c, PointerHandler& h) {
    auto* b = dynamic_cast<Behaviour*>(&c);
    return (!b || b->isActiveAndEnabled()) && h.TakesTouches();
}

// The nearest control on the object or above it that takes touches (a touch
// on a button's icon goes to the button).
Component* Bubble(GameObject& g) {
    for (GameObject* o = &g; o; o = o->parent())
        for (auto& c : o->components())
            if (auto* h = dynamic_cast<PointerHandler*>(c.get()))
                if (!h->IsBackground() && Takes(*c, *h)) return c.get();
    return nullptr;
}

}  // namespace

void InputService::PointerDown(float x, float y) {
    queue_.push_back({Raw::Kind::Down, {x, y}, {}});
}
void InputService::PointerMove(float x, float y) {
    queue_.push_back({Raw::Kind::Move, {x, y}, {}});
}
void InputService::PointerUp(float x, float y) {
    queue_.push_back({Raw::Kind::Up, {x, y}, {}});
}
void InputService::TextInput(const std::string& utf8) {
    queue_.push_back({Raw::Kind::Text, {0, 0}, utf8});
}
void InputService::Backspace() {
    queue_.push_back({Raw::Kind::Backspace, {0, 0}, {}});
}

Component* InputService::pointerOwner() const {
    return owner_.get();
}

InputField* InputService::focusedField() const {
    return focused_.get();
}

void InputService::Focus(InputField* field) {
    focused_ = field;
}

void InputService::AddSource(InputSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end())
        sources_.push_back(source);
}

void InputService::RemoveSource(InputSource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

Component* InputService::HitTest(Vec2 p) const {
    World& world = World::Current();
    // Controls and raycast-target images under the finger, bottom to top
    // (an image stands for the control it belongs to, or for none).
    struct Hit {
        Component* control;
        bool givesWay;
    };
    std::vector<Hit> hits;
    Component* background = nullptr;
    auto visit = [&](GameObject& g, const RectLayout& layout, int) {
        if (!g.GetComponent<RectTransform>() || !layout.screenRect().Contains(p)) return;
        Component* control = nullptr;
        bool blocks = false;
        for (auto& c : g.components()) {
            if (auto* h = dynamic_cast<PointerHandler*>(c.get())) {
                if (!Takes(*c, *h)) continue;
                if (h->IsBackground())
                    background = c.get();
                else if (!control)
                    control = c.get();
            } else if (auto* img = dynamic_cast<Image*>(c.get())) {
                if (img->raycastTarget && img->enabled()) blocks = true;
            }
        }
        if (!control && blocks) control = Bubble(g);
        if (control || blocks) {
            auto* h = dynamic_cast<PointerHandler*>(control);
            hits.push_back({control, h && h->GivesWay()});
        }
    };
    if (auto* ui = world.FindService<UiService>()) ui->ForEachInDrawOrder(visit);
    if (!hits.empty()) {
        // The topmost, unless it gives way to a control right below it.
        auto below = hits.rbegin();
        while (below != hits.rend() && below->givesWay) ++below;
        if (below != hits.rbegin() && below != hits.rend() && below->control) return below->control;
        return hits.back().control;
    }
    if (background) return background;
    // Controls without a RectTransform cover the whole screen, below the rest.
    Component* full = nullptr;
    for (GameObject* r : world.Roots()) {
        for (PointerHandler* h : r->GetComponentsInChildren<PointerHandler>()) {
            auto* c = dynamic_cast<Component*>(h);
            if (c && !c->GetComponent<RectTransform>() && c->gameObject().activeInHierarchy() &&
                Takes(*c, *h))
                full = c;
        }
    }
    return full;
}

PointerHandler* InputService::LiveOwner() const {
    Component* c = owner_.get();
    if (!c) return nullptr;
    auto* h = dynamic_cast<PointerHandler*>(c);
    auto* b = dynamic_cast<Behaviour*>(c);
    if (!h || !c->gameObject().activeInHierarchy() || (b && !b->enabled())) return nullptr;
    return h;
}

void InputService::ReleaseOwner(bool cancelled) {
    Component* c = owner_.get();
    owner_ = nullptr;
    if (!c || !cancelled) return;
    if (auto* h = dynamic_cast<PointerHandler*>(c)) h->OnPointerCancel();
}

void InputService::SetSuspended(bool suspended) {
    if (suspended == suspended_) return;
    suspended_ = suspended;
    queue_.clear();
    if (!state_.down) return;
    state_.down = false;
    state_.wentDown = false;
    state_.wentUp = true;
    ReleaseOwner(true);
}

void InputService::Apply(const Raw& r) {
    switch (r.kind) {
        case Raw::Kind::Down: {
            if (state_.down || suspended_) return;
            state_.down = true;
            state_.wentDown = true;
            state_.position = state_.downPosition = r.pos;
            Component* hit = HitTest(r.pos);
            if (focused_ && hit != focused_.get()) focused_ = nullptr;
            owner_ = hit;
            if (auto* h = dynamic_cast<PointerHandler*>(hit))
                h->OnPointerDown({state_.position, state_.downPosition});
            break;
        }
        case Raw::Kind::Move:
            if (state_.down) state_.position = r.pos;
            break;
        case Raw::Kind::Up: {
            if (!state_.down) return;
            state_.down = false;
            state_.wentUp = true;
            state_.position = r.pos;
            if (PointerHandler* h = LiveOwner()) {
                owner_ = nullptr;
                h->OnPointerUp({state_.position, state_.downPosition});
            } else {
                ReleaseOwner(true);
            }
            break;
        }
        case Raw::Kind::Text: {
            // The fields hold one line: a line break ends the typing.
            const size_t end = r.text.find_first_of("\r\n");
            InputField* f = focused_.get();
            if (f) f->Append(std::string_view(r.text).substr(0, end));
            if (end != std::string::npos) focused_ = nullptr;
            break;
        }
        case Raw::Kind::Backspace:
            if (InputField* f = focused_.get()) f->Backspace();
            break;
    }
}

void InputService::SampleInput() {
    state_.wentDown = state_.wentUp = false;
    // A source may add or remove sources while it feeds.
    auto sources = sources_;
    for (InputSource* s : sources)
        if (std::find(sources_.begin(), sources_.end(), s) != sources_.end()) s->Feed(*this);

    // Controls may queue input while they react; take the queue first.
    std::vector<Raw> queue;
    queue.swap(queue_);
    size_t i = 0;
    for (; i < queue.size(); ++i) {
        if (queue[i].kind == Raw::Kind::Up && state_.wentDown) break;
        Apply(queue[i]);
    }
    queue_.insert(queue_.begin(), queue.begin() + long(i), queue.end());

    if (owner_ && !LiveOwner()) ReleaseOwner(true);
    if (state_.down)
        if (PointerHandler* h = LiveOwner())
            h->OnPointerHeld({state_.position, state_.downPosition});
}

// ---- facade ---------------------------------------------------------------------------

namespace Input {

namespace {
const PointerState* State() {
    World* w = World::CurrentOrNull();
    auto* s = w ? w->FindService<InputService>() : nullptr;
    return s ? &s->pointer() : nullptr;
}
}  // namespace

bool GetMouseButton(int button) {
    auto* s = State();
    return button == 0 && s && s->down;
}
bool GetMouseButtonDown(int button) {
    auto* s = State();
    return button == 0 && s && s->wentDown;
}
bool GetMouseButtonUp(int button) {
    auto* s = State();
    return button == 0 && s && s->wentUp;
}
Vec3 mousePosition() {
    auto* s = State();
    return s ? Vec3(s->position.x, s->position.y, 0) : Vec3(0);
}
int touchCount() {
    auto* s = State();
    return s && s->down ? 1 : 0;
}

}  // namespace Input
}  // namespace sr
