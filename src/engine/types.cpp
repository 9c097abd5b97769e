// The component type registry, calls by name, events and the codecs that
// need more than a line (see types.h and codecs.h).

#include "engine/types.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include "engine/device.h"
#include "engine/json_util.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace sr {

namespace {
// Keeps the process-wide tables of component types and content checks, and uses them to call
// methods by name, fire events and turn values into JSON and back. An event loads in two stages:
// Codec<Event>::read stores the target and method, and once references are resolved ReadArgs
// checks and stores the arguments against the parameters the target's type declares. Event::Invoke
// later hands those arguments to CallMethod or SendMessage. The tables are filled through the Add
// functions, and a lookup finds only what was added before it.
struct Registry {
    std::map<std::string, std::unique_ptr<TypeDesc>, std::less<>> byName;
    std::unordered_map<std::type_index, TypeDesc*> byType;
};
// A static inside the function is built on first use, so a registration made while other files'
// statics are still being initialised finds the tables ready. The tables of checks below work the
// same way.
Registry& registry() {
    static Registry r;
    return r;
}

std::unordered_map<std::type_index, std::vector<ContentChecks::Check>>& contentChecks() {
    static std::unordered_map<std::type_index, std::vector<ContentChecks::Check>> m;
    return m;
}

std::vector<ContentChecks::FileCheck>& fileChecks() {
    static std::vector<ContentChecks::FileCheck> v;
    return v;
}

std::map<std::string, std::vector<ContentChecks::CallCheck>>& callChecks() {
    static std::map<std::string, std::vector<ContentChecks::CallCheck>> m;
    return m;
}
}  // namespace

// The result is constant, so the call can stand as the initialiser of a static variable and
// register before main.
bool ContentChecks::AddCallCheck(const std::string& method, CallCheck check) {
    callChecks()[method].push_back(std::move(check));
    return true;
}

// Checks are found by the method's name alone: one added for a name runs for that method on
// whatever type is called. They run in the order they were added, and a name without checks
// passes.
void ContentChecks::RunCallChecks(const std::string& method, std::span<const MethodArg> args,
                                  LoadContext& ctx) {
    auto it = callChecks().find(method);
    if (it == callChecks().end()) return;
    for (auto& check : it->second) check(args, ctx);
}

bool ContentChecks::AddFileCheck(FileCheck check) {
    fileChecks().push_back(std::move(check));
    return true;
}

void ContentChecks::RunFileChecks(const std::vector<FileEntry>& entries, const std::string& file) {
    for (auto& check : fileChecks()) check(entries, file);
}

bool ContentChecks::AddFor(std::type_index t, Check check) {
    contentChecks()[t].push_back(std::move(check));
    return true;
}

void ContentChecks::Run(const Component& c, LoadContext& ctx) {
    auto& m = contentChecks();
    // typeid on a reference gives the object's actual class, so a check added for a base class
    // does not run for objects of a derived one.
    auto it = m.find(typeid(c));
    if (it == m.end()) return;
    for (auto& check : it->second) check(c, ctx);
}

const FieldDesc* TypeDesc::FindField(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}
const MethodDesc* TypeDesc::FindMethod(std::string_view n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}
const RoutineDesc* TypeDesc::FindRoutine(std::string_view n) const {
    for (auto& r : routines)
        if (r.name == n) return &r;
    return nullptr;
}

// The descriptor is on the heap, owned by byName, so the pointer in byType and the returned
// reference stay good as more types are added. A name is for one registration: adding it again
// frees the earlier descriptor, to which others may hold pointers.
TypeDesc& TypeRegistry::Add(const char* name, std::type_index t) {
    auto& r = registry();
    auto d = std::make_unique<TypeDesc>();
    d->name = name;
    d->type = t;
    TypeDesc& ref = *d;
    r.byType[t] = &ref;
    r.byName[name] = std::move(d);
    return ref;
}

// For types derived from Behaviour only, as the casts are unchecked. The object pointers arrive as
// void* made from a Component*, so each function casts back to Component first and to Behaviour
// second; going straight to Behaviour could give a wrong address.
void TypeRegistry::AddEnabledField(TypeDesc& d) {
    FieldDesc f;
    f.name = kEnabledField;
    f.read = [](void* obj, const Json& j, LoadContext& ctx) {
        bool v = true;
        Codec<bool>::read(j, v, ctx);
        static_cast<Behaviour*>(static_cast<Component*>(obj))->SetEnabled(v);
    };
    f.copy = [](void* dst, const void* src, CloneContext&) {
        auto* s = static_cast<const Behaviour*>(static_cast<const Component*>(src));
        static_cast<Behaviour*>(static_cast<Component*>(dst))->SetEnabled(s->enabled());
    };
    f.write = [](const void* obj) -> Json {
        return static_cast<const Behaviour*>(static_cast<const Component*>(obj))->enabled();
    };
    d.fields.push_back(std::move(f));
}

const TypeDesc* TypeRegistry::Find(std::string_view name) {
    auto& r = registry();
    // The map's comparator, std::less<>, lets a string_view be looked up without building a
    // std::string.
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second.get();
}

const TypeDesc* TypeRegistry::Of(std::type_index t) {
    auto& r = registry();
    auto it = r.byType.find(t);
    return it == r.byType.end() ? nullptr : it->second;
}

// Goes by the object's actual class; a class that was not registered itself gives null even if its
// base was.
const TypeDesc* TypeRegistry::Of(const Component& c) {
    return Of(typeid(c));
}

// In the order of the names, since byName is a sorted map; the pointers stay owned by the
// registry.
std::vector<const TypeDesc*> TypeRegistry::All() {
    std::vector<const TypeDesc*> out;
    for (auto& [n, d] : registry().byName) out.push_back(d.get());
    return out;
}

// These phrases go into content errors as what was expected, and ParamList joins them to describe
// a whole parameter list.
const char* ParamTypeText(ParamType t) {
    switch (t) {
        case ParamType::Int:
            return "a whole number";
        case ParamType::Float:
            return "a number";
        case ParamType::Bool:
            return "true or false";
        case ParamType::String:
            return "a text";
        case ParamType::Vec3:
            return "a point [x, y, z]";
        case ParamType::Transforms:
            return "a list of objects [\"Root/Child\", ...]";
    }
    return "";
}

// Methods come before routines, the order CallMethod uses, so arguments checked at load fit what
// is called later. Null means there is no such name, while a pointer to an empty list means the
// method takes no arguments.
const std::vector<ParamType>* FindParams(const TypeDesc& d, std::string_view method) {
    if (const MethodDesc* m = d.FindMethod(method)) return &m->params;
    if (const RoutineDesc* r = d.FindRoutine(method)) return &r->params;
    return nullptr;
}

// Does not compare the arguments with the declared parameters; for events ReadArgs has done so at
// load. False means that the type is not registered, that the name is unknown, or that a routine
// was asked of something that is not a Behaviour.
bool CallMethod(Component& c, std::string_view method, std::span<const MethodArg> args) {
    const TypeDesc* d = TypeRegistry::Of(c);
    if (!d) return false;
    if (const MethodDesc* m = d->FindMethod(method)) {
        m->call(c, args);
        return true;
    }
    if (const RoutineDesc* r = d->FindRoutine(method)) {
        // StartRoutine belongs to Behaviour, hence the cast. True here says that the routine was
        // started, not that it has finished.
        if (auto* b = dynamic_cast<Behaviour*>(&c)) {
            b->StartRoutine(r->make(c, args), std::string(method));
            return true;
        }
    }
    return false;
}

// An empty argument becomes an empty list, so the method sees no arguments rather than one without
// a value.
bool CallMethod(Component& c, std::string_view method, const MethodArg& arg) {
    if (std::holds_alternative<std::monostate>(arg))
        return CallMethod(c, method, std::span<const MethodArg>());
    return CallMethod(c, method, std::span<const MethodArg>(&arg, 1));
}

namespace {

// The component of the type named `type` on `g`, or null.
Component* ComponentNamed(const GameObject& g, std::string_view type) {
    // Types are compared by descriptor, so an object of a derived class does not match its base's
    // name. The first match in component order wins.
    const TypeDesc* d = TypeRegistry::Find(type);
    if (!d) return nullptr;
    for (auto& c : g.components())
        if (TypeRegistry::Of(*c) == d) return c.get();
    return nullptr;
}

}  // namespace

void Event::Invoke() const {
    // Copies: a call may change this event (a panel rebinding its button).
    std::vector<EventCall> callsCopy = calls;
    auto listenersCopy = listeners_;
    for (auto& call : callsCopy) {
        Object* target = call.target.get();
        // The tag is looked up on every Invoke, so the call reaches the object that carries it at
        // that moment, and whatever the direct target gave is replaced. A failed lookup skips only
        // this call; the rest still run.
        if (!call.targetTag.empty()) {
            GameObject* tagged = World::Current().FindWithTag(call.targetTag);
            target = tagged ? ComponentNamed(*tagged, call.targetComponent) : nullptr;
            if (!target) {
                Debug::LogWarning("event call: no active object tagged \"" + call.targetTag +
                                  "\" with a " + call.targetComponent + " for \"" + call.method +
                                  "\"");
                continue;
            }
        }
        // A direct target that no longer resolves is passed over without a warning.
        if (!target) continue;
        if (auto* g = dynamic_cast<GameObject*>(target)) {
            if (call.method == "SetActive") {
                // Without an argument, or with one that is not a bool, the object is shown:
                // [false] hides it, [] shows it.
                const bool* b = call.args.empty() ? nullptr : std::get_if<bool>(&call.args[0]);
                g->SetActive(b ? *b : true);
            } else if (call.method == "Destroy") {
                Destroy(g);
            } else {
                g->SendMessage(call.method, call.args);
            }
        } else if (auto* c = dynamic_cast<Component*>(target)) {
            if (!CallMethod(*c, call.method, call.args))
                Debug::LogWarning("event call: " + std::string(c->typeName()) +
                                  " has no method \"" + call.method + "\"");
        }
    }
    // Listeners added in code run after all the calls from content.
    for (auto& fn : listenersCopy) fn();
}

// ---- codecs ------------------------------------------------------------------------

namespace detail {

// The text is for error messages. The two fixed names serve when the registry has no entry for
// those types; the last resort, t.name(), depends on the compiler and need not be readable.
std::string TypeNameOf(std::type_index t) {
    if (const TypeDesc* d = TypeRegistry::Of(t)) return d->name;
    if (t == typeid(Transform)) return "Transform";
    if (t == typeid(Component)) return "component";
    return t.name();
}

// Gives the id of the first component that passes isA and, when componentType is not empty, also
// has exactly that name. `expected` is written only on failure, where the empty id is returned: a
// Text asked for on Canvas/HUD gives: a Text component on "Canvas/HUD".
ObjectId ResolveComponent(GameObject& target, const std::string& componentType,
                          std::type_index wanted, bool (*isA)(Component&), std::string& expected) {
    for (auto& c : target.components()) {
        if (!isA(*c)) continue;
        if (!componentType.empty()) {
            const TypeDesc* d = TypeRegistry::Of(*c);
            // Without a descriptor only a Transform has a name here, so any other unregistered
            // component cannot match a named type.
            std::string n = d ? d->name : (dynamic_cast<Transform*>(c.get()) ? "Transform" : "");
            if (n != componentType) continue;
        }
        return c->id();
    }
    expected = "a " + (componentType.empty() ? TypeNameOf(wanted) : componentType) +
               " component on \"" + target.Path() + "\"";
    return {};
}

// Writes an object as its path and a component as path and type, such as "Canvas/HUD" and
// "Canvas/HUD:Text". An id that finds no object gives null.
Json WriteRef(ObjectId id) {
    Object* o = ObjectTable::Lookup(id);
    if (!o) return nullptr;
    if (auto* g = dynamic_cast<GameObject*>(o)) return g->Path();
    if (auto* c = dynamic_cast<Component*>(o)) {
        const TypeDesc* d = TypeRegistry::Of(*c);
        return c->gameObject().Path() + ":" + (d ? d->name : "Transform");
    }
    return nullptr;
}

float ReadFloat(const Json& j, LoadContext& ctx, const char* what) {
    // The code after a call to Expected or Fail, here and in the other readers, counts on that
    // call not returning: it goes on to use the value as if the test had passed.
    if (!j.is_number()) ctx.Expected(what, j);
    const double d = j.get<double>();
    // Up to where a double still rounds to the largest float (its text
    // 3.4028235e+38 reads as a double a little above it).
    static const double kLimit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    // Floats near the top lie 2^104 apart, so the limit is half a step above the largest, 2^128 -
    // 2^104. A value exactly on the limit would round to infinity, hence the strict comparison.
    // Written as a negation, the test refuses NaN too, since every comparison with NaN is false.
    if (!(std::fabs(d) < kLimit))
        ctx.Fail("the number " + ShortJson(j) +
                 " is out of range: a number here is from -3.4e38 to 3.4e38");
    return float(d);
}

// JSON has no form for NaN or infinity. NaN is written as 0 and an infinity as the largest float
// of its sign, which ReadFloat accepts again.
Json WriteFloat(float v) {
    if (std::isnan(v)) return JsonFloat(0.0f);
    if (std::isinf(v))
        return JsonFloat(v > 0 ? std::numeric_limits<float>::max()
                               : std::numeric_limits<float>::lowest());
    return JsonFloat(v);
}

void ReadFloats(const Json& j, float* out, int n, LoadContext& ctx, const char* what) {
    if (!j.is_array() || int(j.size()) != n) ctx.Expected(what, j);
    for (int i = 0; i < n; ++i) {
        // Tested before the index joins the path, so a wrong type is reported against the whole
        // list, while a number out of range is reported at its own element.
        if (!j[size_t(i)].is_number()) ctx.Expected(what, j);
        PathScope at(ctx, size_t(i));
        out[i] = ReadFloat(j[size_t(i)], ctx, what);
    }
}

}  // namespace detail

void Codec<Color>::read(const Json& j, Color& v, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        auto hex = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f; };
        // The size is tested first, so s[0] exists, and every digit is tested before std::stoi,
        // which throws on text that does not start with a number and stops quietly at a bad second
        // digit. The cast keeps isxdigit off negative characters, for which it is undefined.
        bool ok =
            (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit(uint8_t(c)); });
        if (!ok) ctx.Expected("a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]", j);
        // Each pair of digits is divided by 255: "#ff8000" gives 1, 128 / 255 = 0.502 and 0, with
        // alpha 1 because no fourth pair is given.
        v = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        ctx.Expected("a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]", j);
    // With three channels the last slot keeps its 1, so the colour is opaque.
    float f[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) ctx.Expected("colour channels as numbers 0 ... 1", j);
        f[i] = j[i].get<float>();
    }
    v = {f[0], f[1], f[2], f[3]};
}

// Curves: [[time, value], ...] (linear tangents are derived) or
// [{"time": t, "value": v, "in": a, "out": b}, ...], or a preset
// {"linear": [t0, v0, t1, v1]}, {"easeInOut": [t0, v0, t1, v1]}, {"constant": v}.
void Codec<AnimationCurve>::read(const Json& j, AnimationCurve& v, LoadContext& ctx) {
    auto four = [&](const Json& a) {
        if (!a.is_array() || a.size() != 4) ctx.Expected("[t0, v0, t1, v1]", a);
        float f[4];
        detail::ReadFloats(a, f, 4, ctx, "[t0, v0, t1, v1]");
        return std::array<float, 4>{f[0], f[1], f[2], f[3]};
    };
    if (j.is_object() && j.contains("linear")) {
        auto f = four(j["linear"]);
        v = AnimationCurve::Linear(f[0], f[1], f[2], f[3]);
        return;
    }
    if (j.is_object() && j.contains("easeInOut")) {
        auto f = four(j["easeInOut"]);
        v = AnimationCurve::EaseInOut(f[0], f[1], f[2], f[3]);
        return;
    }
    if (j.is_object() && j.contains("constant")) {
        if (!j["constant"].is_number()) ctx.Expected("a number", j["constant"]);
        v = AnimationCurve::Constant(0, 1, j["constant"].get<float>());
        return;
    }
    if (!j.is_array()) ctx.Expected("a curve: a list of keys or {\"linear\": [t0, v0, t1, v1]}", j);
    std::vector<Keyframe> keys;
    // One key of the form [time, value] is enough to set this, and then the tangents of all the
    // keys are derived, replacing any "in" and "out" given in the same list.
    bool derive = false;
    for (size_t i = 0; i < j.size(); ++i) {
        PathScope s(ctx, i);
        const Json& k = j[i];
        // Parts that an object key leaves out keep the defaults of Keyframe.
        Keyframe kf;
        if (k.is_array()) {
            float f[2];
            detail::ReadFloats(k, f, 2, ctx, "[time, value]");
            kf.time = f[0];
            kf.value = f[1];
            derive = true;
        } else if (k.is_object()) {
            for (auto it = k.begin(); it != k.end(); ++it) {
                if (!it.value().is_number()) ctx.Expected("a number", it.value());
                float x = it.value().get<float>();
                if (it.key() == "time")
                    kf.time = x;
                else if (it.key() == "value")
                    kf.value = x;
                else if (it.key() == "in")
                    kf.inTangent = x;
                else if (it.key() == "out")
                    kf.outTangent = x;
                else
                    ctx.Fail("unknown key \"" + it.key() + "\" (time, value, in, out)");
            }
        } else {
            ctx.Expected("a key [time, value] or {\"time\", \"value\", \"in\", \"out\"}", k);
        }
        keys.push_back(kf);
    }
    // Has to come before the tangents are derived, because each slope is taken between neighbours
    // in time.
    std::sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    if (derive) {
        // Each side gets the slope of the straight line to that neighbour, and an end key uses its
        // one slope for both sides. Keys [0, 0], [1, 2], [3, 2] have slopes 2 and 0: the first
        // gets 2 and 2, the middle 2 in and 0 out, the last 0 and 0. A single key gets 0 for both.
        for (size_t i = 0; i < keys.size(); ++i) {
            float in = 0, out = 0;
            // The lower bound on the time step keeps two keys at the same time from dividing by
            // zero; the slope then comes out very steep instead.
            if (i > 0)
                in = (keys[i].value - keys[i - 1].value) /
                     std::max(1e-6f, keys[i].time - keys[i - 1].time);
            if (i + 1 < keys.size())
                out = (keys[i + 1].value - keys[i].value) /
                      std::max(1e-6f, keys[i + 1].time - keys[i].time);
            keys[i].inTangent = i > 0 ? in : out;
            keys[i].outTangent = i + 1 < keys.size() ? out : in;
        }
    }
    v = AnimationCurve(std::move(keys));
}

// Keys are written in the object form with both tangents, so reading them back derives nothing and
// hand-set tangents survive.
Json Codec<AnimationCurve>::write(const AnimationCurve& v) {
    Json a = Json::array();
    for (auto& k : v.keys)
        a.push_back({{"time", JsonFloat(k.time)},
                     {"value", JsonFloat(k.value)},
                     {"in", JsonFloat(k.inTangent)},
                     {"out", JsonFloat(k.outTangent)}});
    return a;
}

// Gradients: {"colors": [[t, colour], ...], "alphas": [[t, a], ...], "mode": "blend"|"fixed"}
// or a plain list of [t, colour] pairs.
void Codec<Gradient>::read(const Json& j, Gradient& v, LoadContext& ctx) {
    // Starts from a fresh gradient, since the keys below are appended and would otherwise join
    // those v already held.
    v = Gradient{};
    auto readColors = [&](const Json& list) {
        if (!list.is_array()) ctx.Expected("a list of [time, colour]", list);
        for (size_t i = 0; i < list.size(); ++i) {
            PathScope s(ctx, i);
            const Json& k = list[i];
            if (!k.is_array() || k.size() != 2 || !k[0].is_number())
                ctx.Expected("[time, colour]", k);
            GradientColorKey key;
            key.time = k[0].get<float>();
            // Adds the place of the colour within its pair, so an error in it is reported at
            // [i][1].
            PathScope s2(ctx, size_t(1));
            Codec<Color>::read(k[1], key.color, ctx);
            v.colorKeys.push_back(key);
        }
    };
    if (j.is_array()) {
        readColors(j);
    } else if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            PathScope s(ctx, it.key());
            if (it.key() == "colors") {
                readColors(it.value());
            } else if (it.key() == "alphas") {
                if (!it.value().is_array()) ctx.Expected("a list of [time, alpha]", it.value());
                for (auto& k : it.value()) {
                    if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
                        ctx.Expected("[time, alpha]", k);
                    // The file puts time first and the key takes alpha first: [0.5, 1] is stored
                    // as alpha 1 at time 0.5.
                    v.alphaKeys.push_back({k[1].get<float>(), k[0].get<float>()});
                }
            } else if (it.key() == "mode") {
                std::string m = it.value().is_string() ? it.value().get<std::string>() : "";
                if (m == "blend")
                    v.mode = Gradient::Mode::Blend;
                else if (m == "fixed")
                    v.mode = Gradient::Mode::Fixed;
                else
                    ctx.Expected("\"blend\" or \"fixed\"", it.value());
            } else {
                ctx.Fail("unknown key \"" + it.key() + "\" (colors, alphas, mode)");
            }
        }
    } else {
        ctx.Expected("a gradient {\"colors\": [[t, colour], ...]}", j);
    }
    // Sorted once everything is read, so a file may list its keys in any order.
    std::sort(v.colorKeys.begin(), v.colorKeys.end(),
              [](auto& a, auto& b) { return a.time < b.time; });
    std::sort(v.alphaKeys.begin(), v.alphaKeys.end(),
              [](auto& a, auto& b) { return a.time < b.time; });
}

// Uses the object form even when the gradient was read from a plain list, since that form alone
// has room for the alphas and the mode.
Json Codec<Gradient>::write(const Gradient& v) {
    Json c = Json::array(), a = Json::array();
    for (auto& k : v.colorKeys) c.push_back({JsonFloat(k.time), Codec<Color>::write(k.color)});
    for (auto& k : v.alphaKeys) a.push_back({JsonFloat(k.time), JsonFloat(k.alpha)});
    return {{"colors", c},
            {"alphas", a},
            {"mode", v.mode == Gradient::Mode::Fixed ? "fixed" : "blend"}};
}

namespace {

// For error messages: the types Int and Bool give "a whole number, true or false".
std::string ParamList(const std::vector<ParamType>& params) {
    std::string s;
    for (ParamType p : params) s += (s.empty() ? "" : ", ") + std::string(ParamTypeText(p));
    return s.empty() ? "no arguments" : s;
}

std::string MethodNames(const TypeDesc& d) {
    std::string s;
    for (auto& m : d.methods) s += (s.empty() ? "" : ", ") + m.name;
    for (auto& r : d.routines) s += (s.empty() ? "" : ", ") + r.name;
    return s.empty() ? "none" : s;
}

// One argument read as `type`; references in it are resolved with the file's.
MethodArg ReadArg(const Json& j, ParamType type, LoadContext& ctx) {
    switch (type) {
        case ParamType::Int:
            // A number written with a fraction or an exponent is refused even when its value is
            // whole, so 2 passes and 2.0 does not.
            if (!j.is_number_integer()) ctx.Expected(ParamTypeText(type), j);
            return j.get<int>();
        case ParamType::Float:
            return detail::ReadFloat(j, ctx, ParamTypeText(type));
        case ParamType::Bool:
            if (!j.is_boolean()) ctx.Expected(ParamTypeText(type), j);
            return j.get<bool>();
        case ParamType::String:
            if (!j.is_string()) ctx.Expected(ParamTypeText(type), j);
            return j.get<std::string>();
        case ParamType::Vec3: {
            // The shape is tested here so that a wrong one is reported in the words of the
            // parameter type; the codec then reads the three numbers.
            if (!j.is_array() || j.size() != 3) ctx.Expected(ParamTypeText(type), j);
            Vec3 v{};
            Codec<Vec3>::read(j, v, ctx);
            return v;
        }
        case ParamType::Transforms:
            if (!j.is_array()) ctx.Expected(ParamTypeText(type), j);
            return TransformList{};  // filled by the caller, in place
    }
    return {};
}

// The parameters the call's method takes on its target, or a content error
// at the call's "method".
std::vector<ParamType> ParamsOf(const EventCall& call, LoadContext& ctx) {
    PathScope at(ctx, "method");
    const TypeDesc* d = nullptr;
    std::string where;
    if (!call.targetTag.empty()) {
        // With a tag the parameters come from the named type alone. No object has to carry the tag
        // yet, as Invoke looks for it only when the event fires.
        d = TypeRegistry::Find(call.targetComponent);
        where = call.targetComponent;
    } else if (Object* o = call.target.get()) {
        if (auto* g = dynamic_cast<GameObject*>(o)) {
            // These two names belong to the object itself, as they do in Invoke, so a component
            // method of the same name is not considered.
            if (call.method == "SetActive") return {ParamType::Bool};
            if (call.method == "Destroy") return {};
            // A message: every component of the object that has the method.
            const std::vector<ParamType>* found = nullptr;
            for (auto& c : g->components()) {
                const TypeDesc* cd = TypeRegistry::Of(*c);
                const std::vector<ParamType>* p = cd ? FindParams(*cd, call.method) : nullptr;
                if (!p) continue;
                // A message hands one list of arguments to the object's components, so those that
                // have the method must agree on its parameters. If one takes Int and another
                // String, no single list fits both.
                if (found && *found != *p)
                    ctx.Fail("the components of \"" + g->Path() +
                             "\" take different arguments for \"" + call.method +
                             "\": call one component (\"" + g->Path() + ":Type\")");
                found = p;
            }
            if (!found)
                ctx.Fail("no component of \"" + g->Path() + "\" has a method \"" + call.method +
                         "\" (an object itself has SetActive and Destroy)");
            return *found;
        }
        auto* c = dynamic_cast<Component*>(o);
        d = c ? TypeRegistry::Of(*c) : nullptr;
        where = c ? c->gameObject().Path() + ":" + (d ? d->name : "Transform") : "";
    }
    // Reached with an empty target, and with a component whose type has no descriptor.
    if (!d) ctx.Fail("the target has no methods to call");
    const std::vector<ParamType>* p = FindParams(*d, call.method);
    if (!p)
        ctx.Fail(where + " has no method \"" + call.method + "\" (methods: " + MethodNames(*d) +
                 ")");
    return *p;
}

// Reads the call's arguments (`raw`, from "args" or, with `listed` false,
// the single "arg") against the parameters of its method: their number and
// types; references are resolved with the file's.
void ReadArgs(EventCall& call, const Json& raw, LoadContext& ctx) {
    const std::vector<ParamType> params = ParamsOf(call, ctx);
    // A list counts by its length and a single value as one: "args": [] gives 0, "args": [4, 5]
    // gives 2, "arg": 5 gives 1, and neither key gives 0.
    const size_t given = call.listed ? raw.size() : (raw.is_null() ? 0 : 1);
    // A game object's SetActive without a value shows the object.
    const bool optional = params.size() == 1 && given == 0 && call.method == "SetActive";
    if (given != params.size() && !optional) {
        // Points the error at the key the file really has; when it gave no argument at all, that
        // is "method".
        PathScope at(ctx, call.listed ? "args" : raw.is_null() ? "method" : "arg");
        ctx.Fail("expected " + std::to_string(params.size()) + " argument" +
                 (params.size() == 1 ? "" : "s") + " for \"" + call.method + "\" (" +
                 ParamList(params) + "), got " + std::to_string(given));
    }
    // Drops earlier arguments and makes every slot at once, so the loop fills them by index and
    // the list does not grow under it.
    call.args.assign(given, MethodArg{});
    for (size_t i = 0; i < given; ++i) {
        PathScope list(ctx, call.listed ? "args" : "arg");
        // Only a listed argument has an index in its path, and the optional builds that scope just
        // then. It ends before `list` at the close of each round, so the path unwinds in reverse
        // order.
        std::optional<PathScope> index;
        if (call.listed) index.emplace(ctx, i);
        const Json& a = call.listed ? raw[i] : raw;
        call.args[i] = ReadArg(a, params[i], ctx);
        if (auto* refs = std::get_if<TransformList>(&call.args[i])) {
            // Sized first: each element's slot stays put until it resolves.
            refs->resize(a.size());
            for (size_t k = 0; k < a.size(); ++k) {
                PathScope e(ctx, k);
                // Refused here, before the reference codec sees it: each entry of the list has to
                // name an object.
                if (a[k].is_null()) ctx.Expected("a reference to an object", a[k]);
                Codec<Ref<Transform>>::read(a[k], (*refs)[k], ctx);
            }
        }
    }
    // Comes last, so the checks meet arguments whose number and types already fit the method.
    ContentChecks::RunCallChecks(call.method, call.args, ctx);
}

}  // namespace

void Codec<Event>::read(const Json& j, Event& v, LoadContext& ctx) {
    if (!j.is_array()) ctx.Expected("a list of calls {\"target\": path, \"method\": name}", j);
    v.calls.clear();
    // Sized in full before the loop: the deferred step below keeps a pointer to each element, and
    // growing the vector later would move them.
    v.calls.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        PathScope s(ctx, i);
        const Json& c = j[i];
        // The keys are tested before they are read, because [] on a constant JSON object needs the
        // key to exist.
        if (!c.is_object() || !c.contains("target") || !c.contains("method") ||
            !c["method"].is_string())
            ctx.Expected("a call {\"target\": path, \"method\": name, \"args\": [values]}", c);
        for (auto it = c.begin(); it != c.end(); ++it)
            if (it.key() != "target" && it.key() != "method" && it.key() != "arg" &&
                it.key() != "args")
                ctx.Fail("unknown key \"" + it.key() + "\" (target, method, arg, args)");
        if (c.contains("arg") && c.contains("args"))
            ctx.Fail("give either \"arg\" (one value) or \"args\" (a list), not both");
        EventCall& call = v.calls[i];
        call.method = c["method"].get<std::string>();
        // Null stands for no argument given.
        Json raw = nullptr;
        if (c.contains("args")) {
            PathScope a(ctx, "args");
            if (!c["args"].is_array()) ctx.Expected("a list of arguments", c["args"]);
            raw = c["args"];
            call.listed = true;
        } else if (c.contains("arg")) {
            raw = c["arg"];
            // An explicit null would look the same as a missing argument to ReadArgs, so it is
            // turned down here.
            if (raw.is_null()) {
                PathScope a(ctx, "arg");
                ctx.Expected("an argument", raw);
            }
        }
        {
            PathScope st(ctx, "target");
            const Json& t = c["target"];
            // An object with a "tag" names its target by tag and type; any other form goes to the
            // reference codec.
            if (t.is_object() && t.contains("tag")) {
                for (auto it = t.begin(); it != t.end(); ++it)
                    if (it.key() != "tag" && it.key() != "component")
                        ctx.Fail("unknown key \"" + it.key() + "\" (tag, component)");
                if (!t["tag"].is_string() || t["tag"].get<std::string>().empty() ||
                    !t.contains("component") || !t["component"].is_string())
                    ctx.Expected("{\"tag\": \"Player\", \"component\": \"Type\"}", t);
                call.targetTag = t["tag"].get<std::string>();
                call.targetComponent = t["component"].get<std::string>();
                // The type can be checked at load, since it is needed for the parameters; whether
                // a tagged object exists is left to Invoke.
                if (!TypeRegistry::Find(call.targetComponent)) {
                    PathScope comp(ctx, "component");
                    ctx.Fail("unknown component type \"" + call.targetComponent + "\"");
                }
            } else {
                Codec<Ref<Object>>::read(t, call.target, ctx);
            }
        }
        // The method and its arguments are checked against the target once
        // the target is known.
        EventCall* slot = &call;
        // `raw` is captured by value, so the step does not depend on the JSON still being there.
        // It does depend on the event staying where it is, with its calls neither added to nor
        // removed, until the step has run.
        ctx.AfterRefs([slot, raw](LoadContext& at) { ReadArgs(*slot, raw, at); });
    }
}

// Copies the calls and passes every id in them, targets and lists of transforms alike, through the
// clone's map. Tags and plain values are copied as they are. Listeners added in code are not
// carried over.
void Codec<Event>::copy(Event& d, const Event& s, CloneContext& ctx) {
    d.calls = s.calls;
    for (auto& c : d.calls) {
        c.target.SetId(detail::EngineKey{}, ctx.Map(c.target.id()));
        for (auto& a : c.args)
            if (auto* refs = std::get_if<TransformList>(&a))
                for (auto& r : *refs) r.SetId(detail::EngineKey{}, ctx.Map(r.id()));
    }
}

namespace {
Json WriteArg(const MethodArg& a) {
    return std::visit(
        [](auto&& x) -> Json {
            using X = std::decay_t<decltype(x)>;
            // The branches are chosen at compile time, since each compiles only for its own type.
            // Int, float, bool and text convert to JSON directly and share the last one.
            if constexpr (std::is_same_v<X, std::monostate>)
                return nullptr;
            else if constexpr (std::is_same_v<X, Vec3>)
                return Codec<Vec3>::write(x);
            else if constexpr (std::is_same_v<X, TransformList>) {
                Json list = Json::array();
                // A reference that no longer resolves is written as null, so the entries after it
                // keep their positions.
                for (auto& r : x) list.push_back(r ? Json(r->gameObject().Path()) : Json());
                return list;
            } else
                return x;
        },
        a);
}
}  // namespace

Json Codec<Event>::write(const Event& v) {
    Json a = Json::array();
    for (auto& c : v.calls) {
        // A tag goes before the direct target, as it does in Invoke.
        Json target = c.targetTag.empty()
                          ? detail::WriteRef(c.target.id())
                          : Json{{"tag", c.targetTag}, {"component", c.targetComponent}};
        Json o = {{"target", target}, {"method", c.method}};
        // Keeps the form the call was read in: one argument 5 goes back as "args": [5] if it was
        // listed and as "arg": 5 if not. A listed call without arguments writes [], an unlisted
        // one writes no key.
        if (c.listed) {
            Json args = Json::array();
            for (auto& x : c.args) args.push_back(WriteArg(x));
            o["args"] = args;
        } else if (!c.args.empty()) {
            o["arg"] = WriteArg(c.args[0]);
        }
        a.push_back(o);
    }
    return a;
}

}  // namespace sr
