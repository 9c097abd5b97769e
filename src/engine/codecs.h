/*
 * Converts field values between JSON and C++ and copies them for clones, with one Codec
 * specialisation per type, chosen at compile time. Lists and described records hold no format of
 * their own: they recurse into the codecs of their elements or fields, opening a PathScope around
 * each step of a read. References are the exception to reading in place, since a read only
 * registers the slot to be filled and a copy passes the id through the CloneContext. Reads carry
 * on without a return after ctx.Expected or ctx.Fail, so both must leave by not returning.
 */
#pragma once
// Field codecs: how each field type reads from content, copies in a clone and
// writes back to JSON. Included by types.h; add a specialisation of Codec<T>
// next to a new value type to make it usable as a designer-set field.

#include <string>
#include <type_traits>
#include <vector>

#include "engine/curve.h"
#include "engine/game_object.h"
#include "engine/json_util.h"
#include "engine/load_context.h"
#include "engine/math.h"
#include "engine/transform.h"

namespace sr {

namespace detail {
template <class T>
concept HasDescribe = requires(TypeInfo<T>& t) {
    T::Describe(t);
};
// Components have a Describe too, but are excluded here so that a component is held through a Ref
// and not read as a nested value.
template <class T>
concept IsRecord = HasDescribe<T> && !std::is_base_of_v<Component, T>;
// Only an enum for which SrEnumNames(e) compiles gets the enum codec; one without names cannot be
// used as a field until it is given them.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    SrEnumNames(e);
};

std::string TypeNameOf(std::type_index t);
// The Ref codec passes its type test as a plain function pointer, which lets this one non-template
// function serve all component types.
ObjectId ResolveComponent(GameObject& target, const std::string& componentType,
                          std::type_index wanted, bool (*isA)(Component&), std::string& expected);
Json WriteRef(ObjectId id);
// Callers pass the address of the first member, such as &v.x with n = 3, so the vector types must
// keep their floats adjacent and in order.
void ReadFloats(const Json& j, float* out, int n, LoadContext& ctx, const char* what);
// A number as a 32-bit float: one beyond the float's range (1e39) is a
// mistake, never an infinity that a save file could not hold.
float ReadFloat(const Json& j, LoadContext& ctx, const char* what = "a number");
// A float as JSON: a number always (an infinity, which nothing the game reads
// holds, is written as the largest float; not-a-number as 0).
Json WriteFloat(float v);
}  // namespace detail

template <>
struct Codec<bool> {
    static void read(const Json& j, bool& v, LoadContext& ctx) {
        if (!j.is_boolean()) ctx.Expected("true or false", j);
        v = j.get<bool>();
    }
    static void copy(bool& d, const bool& s, CloneContext&) { d = s; }
    static Json write(const bool& v) { return v; }
};

template <>
struct Codec<int> {
    // The value is taken as 64 bits first so the range can be tested before narrowing: 3000000000
    // is refused instead of wrapping to a negative int. A number written as 2.0 is refused as
    // well, because JSON holds it as a float.
    static void read(const Json& j, int& v, LoadContext& ctx) {
        if (!j.is_number_integer()) ctx.Expected("a whole number", j);
        auto x = j.get<int64_t>();
        if (x < INT32_MIN || x > INT32_MAX) ctx.Expected("a 32-bit whole number", j);
        v = int(x);
    }
    static void copy(int& d, const int& s, CloneContext&) { d = s; }
    static Json write(const int& v) { return v; }
};

template <>
struct Codec<float> {
    static void read(const Json& j, float& v, LoadContext& ctx) { v = detail::ReadFloat(j, ctx); }
    static void copy(float& d, const float& s, CloneContext&) { d = s; }
    static Json write(const float& v) { return detail::WriteFloat(v); }
};

template <>
struct Codec<std::string> {
    static void read(const Json& j, std::string& v, LoadContext& ctx) {
        if (!j.is_string()) ctx.Expected("a text", j);
        v = j.get<std::string>();
    }
    static void copy(std::string& d, const std::string& s, CloneContext&) { d = s; }
    static Json write(const std::string& v) { return v; }
};

template <class E>
requires detail::NamedEnum<E>
struct Codec<E> {
    // The position in the names list is the enum value, so enumerators must count up from 0
    // without gaps, in the order of their names. For CameraClearFlags both "Depth" and 2 give
    // Depth. A name in other letter case, an index of 4 or a value of another type falls through
    // to the error, which lists the accepted names.
    static void read(const Json& j, E& v, LoadContext& ctx) {
        const auto& names = EnumNames<E>::names;
        if (j.is_string()) {
            auto s = j.get<std::string>();
            for (size_t i = 0; i < names.size(); ++i)
                if (s == names[i]) {
                    v = static_cast<E>(i);
                    return;
                }
        } else if (j.is_number_integer()) {
            auto i = j.get<int64_t>();
            if (i >= 0 && size_t(i) < names.size()) {
                v = static_cast<E>(i);
                return;
            }
        }
        std::string list;
        for (auto* n : names) list += (list.empty() ? "" : ", ") + std::string(n);
        ctx.Expected("one of " + list, j);
    }
    static void copy(E& d, const E& s, CloneContext&) { d = s; }
    static Json write(const E& v) { return EnumName(v); }
};

template <>
struct Codec<Vec2> {
    static void read(const Json& j, Vec2& v, LoadContext& ctx) {
        detail::ReadFloats(j, &v.x, 2, ctx, "[x, y]");
    }
    static void copy(Vec2& d, const Vec2& s, CloneContext&) { d = s; }
    static Json write(const Vec2& v) { return Json::array({JsonFloat(v.x), JsonFloat(v.y)}); }
};
template <>
struct Codec<Vec3> {
    static void read(const Json& j, Vec3& v, LoadContext& ctx) {
        detail::ReadFloats(j, &v.x, 3, ctx, "[x, y, z]");
    }
    static void copy(Vec3& d, const Vec3& s, CloneContext&) { d = s; }
    static Json write(const Vec3& v) {
        return Json::array({JsonFloat(v.x), JsonFloat(v.y), JsonFloat(v.z)});
    }
};
template <>
struct Codec<Vec4> {
    static void read(const Json& j, Vec4& v, LoadContext& ctx) {
        detail::ReadFloats(j, &v.x, 4, ctx, "[x, y, z, w]");
    }
    static void copy(Vec4& d, const Vec4& s, CloneContext&) { d = s; }
    static Json write(const Vec4& v) {
        return Json::array({JsonFloat(v.x), JsonFloat(v.y), JsonFloat(v.z), JsonFloat(v.w)});
    }
};
// Colours: [r, g, b] or [r, g, b, a] in 0 ... 1, or "#rrggbb" / "#rrggbbaa".
template <>
struct Codec<Color> {
    static void read(const Json& j, Color& v, LoadContext& ctx);
    static void copy(Color& d, const Color& s, CloneContext&) { d = s; }
    static Json write(const Color& v) {
        return Json::array({JsonFloat(v.r), JsonFloat(v.g), JsonFloat(v.b), JsonFloat(v.a)});
    }
};
// Rotations as Euler degrees [x, y, z].
template <>
struct Codec<Quat> {
    // The angles become a quaternion at once, and writing derives them again from it. The triple
    // written may therefore differ from the one in content while meaning the same rotation.
    static void read(const Json& j, Quat& v, LoadContext& ctx) {
        Vec3 e;
        detail::ReadFloats(j, &e.x, 3, ctx, "Euler angles [x, y, z]");
        v = math::Euler(e);
    }
    static void copy(Quat& d, const Quat& s, CloneContext&) { d = s; }
    static Json write(const Quat& v) { return Codec<Vec3>::write(math::ToEuler(v)); }
};

template <>
struct Codec<AnimationCurve> {
    static void read(const Json& j, AnimationCurve& v, LoadContext& ctx);
    static void copy(AnimationCurve& d, const AnimationCurve& s, CloneContext&) { d = s; }
    static Json write(const AnimationCurve& v);
};
template <>
struct Codec<Gradient> {
    static void read(const Json& j, Gradient& v, LoadContext& ctx);
    static void copy(Gradient& d, const Gradient& s, CloneContext&) { d = s; }
    static Json write(const Gradient& v);
};

template <class T>
struct Codec<std::vector<T>> {
    static void read(const Json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) ctx.Expected("a list", j);
        // Clearing before the resize makes each element start from its defaults. Without it, a
        // record element that leaves out a field would keep the value of the list's former
        // element.
        v.clear();
        // Elements that are references hand the address of their id slot to the load context, so
        // growing the list one by one would move slots already registered.
        v.resize(j.size());  // references into elements stay valid from here on
        for (size_t i = 0; i < j.size(); ++i) {
            PathScope s(ctx, i);
            Codec<T>::read(j[i], v[i], ctx);
        }
    }
    // Elements are copied one at a time because a plain list assignment would bypass the
    // CloneContext, leaving references inside the copy with unmapped ids.
    static void copy(std::vector<T>& d, const std::vector<T>& s, CloneContext& ctx) {
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) Codec<T>::copy(d[i], s[i], ctx);
    }
    static Json write(const std::vector<T>& v) {
        Json a = Json::array();
        for (auto& x : v) a.push_back(Codec<T>::write(x));
        return a;
    }
};

template <class T>
struct Codec<Ref<T>> {
    // Tells whether a component can fill this reference. The last branch covers GameObject and
    // Object, whose references are resolved below without this test.
    static bool isA(Component& c) {
        if constexpr (std::is_same_v<T, Component>)
            return true;
        else if constexpr (std::is_base_of_v<Component, T>)
            return dynamic_cast<T*>(&c) != nullptr;
        else
            return false;
    }
    // The reference is emptied first, so null in content clears a default. Otherwise the target is
    // looked up through the callback, and v must stay at its address until its id has been stored.
    static void read(const Json& j, Ref<T>& v, LoadContext& ctx) {
        v = nullptr;
        if (j.is_null()) return;
        ctx.DeferRef(j, v.IdSlot(detail::EngineKey{}),
                     [](GameObject& target, const std::string& comp, std::string& expected) {
                         // An object reference takes no component part: with comp "Camera" the
                         // callback returns an empty id and sets the text saying what was
                         // expected.
                         if constexpr (std::is_same_v<T, GameObject>) {
                             if (!comp.empty()) {
                                 expected = "a path to an object, without \":" + comp + "\"";
                                 return ObjectId{};
                             }
                             return target.id();
                         } else if constexpr (std::is_same_v<T, Object>) {
                             // An Object reference accepts either kind: without a component name
                             // it means the object itself, with one it means a component of any
                             // type on it.
                             if (comp.empty()) return target.id();
                             return detail::ResolveComponent(target, comp, typeid(Component),
                                                             &Codec<Ref<Component>>::isA, expected);
                         } else {
                             return detail::ResolveComponent(target, comp, typeid(T), &isA,
                                                             expected);
                         }
                     });
    }
    // The id is mapped rather than assigned, which gives the clone context the chance to replace
    // it with the id of the matching copy.
    static void copy(Ref<T>& d, const Ref<T>& s, CloneContext& ctx) {
        d.SetId(detail::EngineKey{}, ctx.Map(s.id()));
    }
    static Json write(const Ref<T>& v) { return detail::WriteRef(v.id()); }
};

template <class T>
requires detail::IsRecord<T>
struct Codec<T> {
    // The loop follows the keys in the JSON, not the described fields, so a field left out keeps
    // the value v already had and {} changes nothing. An unknown key is an error, which catches
    // misspelt names; the check must come before f is used, as FindField gives null for it.
    static void read(const Json& j, T& v, LoadContext& ctx) {
        if (!j.is_object()) ctx.Expected("an object with named fields", j);
        const TypeDesc& d = TypeRegistry::Record<T>();
        for (auto it = j.begin(); it != j.end(); ++it) {
            const FieldDesc* f = d.FindField(it.key());
            PathScope s(ctx, it.key());
            if (!f) ctx.Fail("unknown field \"" + it.key() + "\"");
            f->read(&v, it.value(), ctx);
        }
    }
    // Only described fields are copied, each through its own codec, so a member missing from
    // Describe keeps what d held. The field functions take untyped pointers, so both records must
    // be of the T whose description is used.
    static void copy(T& d, const T& s, CloneContext& ctx) {
        for (auto& f : TypeRegistry::Record<T>().fields) f.copy(&d, &s, ctx);
    }
    // Writes each described field, even one still at its default, under the same name that read
    // looks up.
    static Json write(const T& v) {
        Json o = Json::object();
        for (auto& f : TypeRegistry::Record<T>().fields) o[f.name] = f.write(&v);
        return o;
    }
};

// An event: a list of {"target": path, "method": name, "arg": value}.
template <>
struct Codec<Event> {
    static void read(const Json& j, Event& v, LoadContext& ctx);
    static void copy(Event& d, const Event& s, CloneContext& ctx);
    static Json write(const Event& v);
};

}  // namespace sr
