#pragma once
// The registry of component types and their designer-set fields.
//
// - Each component type registers a name and a table of fields; the same
//   table loads content, clones objects (Instantiate) and writes debug JSON.
// - Methods registered by name can be invoked later (`Invoke`), sent as
//   messages (`SendMessage`) and bound to events in content.
// - Plain records (structs with a static `Describe(TypeInfo<T>&)`) nest inside
//   fields; enumerations name their values with SR_ENUM_NAMES.
//
//     class Spinner : public Behaviour {
//     public:
//         float degreesPerSecond = 90;
//         Ref<GameObject> flag;
//         static void Describe(TypeInfo<Spinner>& t) {
//             t.field("degreesPerSecond", &Spinner::degreesPerSecond)
//              .field("flag", &Spinner::flag)
//              .method("Pause", &Spinner::Pause);
//         }
//     };
//     SR_COMPONENT(Spinner);   // in the .cpp

#include <array>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/method_arg.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace sr {

using Json = nlohmann::json;
class LoadContext;
class CloneContext;

struct FieldDesc {
    std::string name;
    std::function<void(void* obj, const Json& j, LoadContext& ctx)> read;
    std::function<void(void* dst, const void* src, CloneContext& ctx)> copy;
    std::function<Json(const void* obj)> write;
};

// A method or routine called by name: its parameters in order and the call.
// Missing or mistyped values (from code; content is checked when it loads)
// arrive as the type's zero value.
struct MethodDesc {
    std::string name;
    std::vector<ParamType> params;
    std::function<void(Component&, std::span<const MethodArg>)> call;
};

struct RoutineDesc {
    std::string name;
    std::vector<ParamType> params;
    std::function<Routine(Component&, std::span<const MethodArg>)> make;
};

namespace detail {
template <class V>
constexpr ParamType ParamTypeOf() {
    if constexpr (std::is_same_v<V, int>)
        return ParamType::Int;
    else if constexpr (std::is_same_v<V, float>)
        return ParamType::Float;
    else if constexpr (std::is_same_v<V, bool>)
        return ParamType::Bool;
    else if constexpr (std::is_same_v<V, std::string>)
        return ParamType::String;
    else if constexpr (std::is_same_v<V, Vec3>)
        return ParamType::Vec3;
    else if constexpr (std::is_same_v<V, TransformList>)
        return ParamType::Transforms;
    else
        static_assert(sizeof(V) == 0,
                      "methods by name take int, float, bool, string, Vec3 or TransformList");
}

template <class V>
V ArgAs(std::span<const MethodArg> args, size_t i) {
    if (i >= args.size()) return V{};
    if (const V* p = std::get_if<V>(&args[i])) return *p;
    if constexpr (std::is_same_v<V, float>)
        if (const int* n = std::get_if<int>(&args[i])) return float(*n);
    return V{};
}
}  // namespace detail

struct TypeDesc {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // null for records
    std::vector<FieldDesc> fields;
    std::vector<MethodDesc> methods;
    std::vector<RoutineDesc> routines;

    const FieldDesc* FindField(std::string_view n) const;
    const MethodDesc* FindMethod(std::string_view n) const;
    const RoutineDesc* FindRoutine(std::string_view n) const;
};

// ---- value codecs ------------------------------------------------------------

template <class T, class Enable = void>
struct Codec;  // read / copy / write of one field type

template <class T>
class TypeInfo {
public:
    explicit TypeInfo(TypeDesc& d) : desc_(d) {}

    template <class M, class C>
    TypeInfo& field(const char* name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>, "field of another type");
        FieldDesc f;
        f.name = name;
        f.read = [member](void* obj, const Json& j, LoadContext& ctx) {
            Codec<M>::read(j, static_cast<T*>(obj)->*member, ctx);
        };
        f.copy = [member](void* dst, const void* src, CloneContext& ctx) {
            Codec<M>::copy(static_cast<T*>(dst)->*member, static_cast<const T*>(src)->*member, ctx);
        };
        f.write = [member](const void* obj) {
            return Codec<M>::write(static_cast<const T*>(obj)->*member);
        };
        desc_.fields.push_back(std::move(f));
        return *this;
    }

    // A method callable by name: Invoke, SendMessage and events in content.
    template <class C, class... A>
    TypeInfo& method(const char* name, void (C::*fn)(A...)) {
        MethodDesc m;
        m.name = name;
        m.params = {detail::ParamTypeOf<std::decay_t<A>>()...};
        m.call = [fn](Component& c, std::span<const MethodArg> args) {
            [&]<size_t... I>(std::index_sequence<I...>) {
                (static_cast<T&>(c).*fn)(detail::ArgAs<std::decay_t<A>>(args, I)...);
            }
            (std::index_sequence_for<A...>{});
        };
        desc_.methods.push_back(std::move(m));
        return *this;
    }
    // A routine startable by name (StartRoutine, events in content).
    template <class C, class... A>
    TypeInfo& routine(const char* name, Routine (C::*fn)(A...)) {
        RoutineDesc r;
        r.name = name;
        r.params = {detail::ParamTypeOf<std::decay_t<A>>()...};
        r.make = [fn](Component& c, std::span<const MethodArg> args) {
            return [&]<size_t... I>(std::index_sequence<I...>) {
                return (static_cast<T&>(c).*fn)(detail::ArgAs<std::decay_t<A>>(args, I)...);
            }
            (std::index_sequence_for<A...>{});
        };
        desc_.routines.push_back(std::move(r));
        return *this;
    }

    TypeDesc& desc() { return desc_; }

private:
    TypeDesc& desc_;
};

class TypeRegistry {
public:
    template <class T>
    static bool RegisterComponent(const char* name) {
        static_assert(std::is_base_of_v<Component, T>);
        TypeDesc& d = Add(name, typeid(T));
        d.create = [] {
            auto c = std::unique_ptr<Component>(new T());
            c->SetDeclaredHooks(detail::EngineKey{}, detail::DeclaredHooks<T>());
            return c;
        };
        if constexpr (std::is_base_of_v<Behaviour, T>) AddEnabledField(d);
        TypeInfo<T> info(d);
        T::Describe(info);
        return true;
    }
    static const TypeDesc* Find(std::string_view name);
    static const TypeDesc* Of(const Component& c);
    static const TypeDesc* Of(std::type_index t);
    static std::vector<const TypeDesc*> All();

    // Records: described once, on first use.
    template <class T>
    static const TypeDesc& Record() {
        static TypeDesc d = [] {
            TypeDesc desc;
            desc.type = typeid(T);
            TypeInfo<T> info(desc);
            T::Describe(info);
            return desc;
        }();
        return d;
    }

private:
    static TypeDesc& Add(const char* name, std::type_index t);
    static void AddEnabledField(TypeDesc& d);
};

#define SR_COMPONENT(T)                                    \
    [[maybe_unused]] static const bool sr_registered_##T = \
        ::sr::TypeRegistry::RegisterComponent<T>(#T)

// Calls a registered method (or starts a registered routine) by name;
// returns false when the type has none.
bool CallMethod(Component& c, std::string_view method, std::span<const MethodArg> args);
// The same with one argument, or none when `arg` is empty.
bool CallMethod(Component& c, std::string_view method, const MethodArg& arg = {});
// The parameters of the method or routine named `method`, or null.
const std::vector<ParamType>* FindParams(const TypeDesc& d, std::string_view method);

// ---- content checks ---------------------------------------------------------------

// A check of a component's designer-set values, run once the content file that
// holds the component has loaded and its references are resolved, before
// anything enters the world. It reports a mistake with ctx.Fail (the context's
// path is the component's, so ctx.Push("field") names the field). Register it
// from any .cpp, in any order relative to the component's own registration:
//     static void CheckSpinner(const Spinner& s, LoadContext& ctx) { ... }
//     SR_CONTENT_CHECK(Spinner, CheckSpinner);
class ContentChecks {
public:
    using Check = std::function<void(const Component&, LoadContext&)>;
    template <class T>
    static bool Add(void (*fn)(const T&, LoadContext&)) {
        return AddFor(typeid(T), [fn](const Component& c, LoadContext& ctx) {
            fn(static_cast<const T&>(c), ctx);
        });
    }
    // Runs every check registered for the component's exact type.
    static void Run(const Component& c, LoadContext& ctx);

    // A check across every component of one file (two components that must
    // not share a value, say), run after the components' own checks. It
    // throws ContentError itself, naming `file` and the component's path.
    struct FileEntry {
        const Component* component;
        std::string jsonPath;  // of the component, or of the template instance holding it
        std::string where;     // inside a template instance: "Child/Path:Type"; else ""
    };
    using FileCheck = std::function<void(const std::vector<FileEntry>&, const std::string& file)>;
    static bool AddFileCheck(FileCheck check);
    static void RunFileChecks(const std::vector<FileEntry>& entries, const std::string& file);

    // A check of the arguments content gives a method or routine called by
    // name (a path area's bounds, the points of a walk), run as each call of
    // it is read, with the JSON path at the call ({"method": ..., "args": ...}).
    using CallCheck = std::function<void(std::span<const MethodArg> args, LoadContext& ctx)>;
    static bool AddCallCheck(const std::string& method, CallCheck check);
    static void RunCallChecks(const std::string& method, std::span<const MethodArg> args,
                              LoadContext& ctx);

private:
    static bool AddFor(std::type_index t, Check check);
};

#define SR_CONTENT_CHECK(T, fn) \
    [[maybe_unused]] static const bool sr_content_check_##T##_ = ::sr::ContentChecks::Add<T>(fn)

// ---- enumerations ---------------------------------------------------------------

// Names an enumeration's values 0, 1, 2, ... for content and logs. Use it in
// the namespace of the enumeration:  SR_ENUM_NAMES(MathTypes, "AddCash", ...);
#define SR_ENUM_NAMES(E, ...)                             \
    [[maybe_unused]] constexpr auto SrEnumNames(E) {      \
        return std::to_array<const char*>({__VA_ARGS__}); \
    }

template <class E>
struct EnumNames {
    static constexpr auto names = SrEnumNames(E{});
};

template <class E>
const char* EnumName(E v) {
    auto i = static_cast<size_t>(v);
    return i < EnumNames<E>::names.size() ? EnumNames<E>::names[i] : "";
}

// ---- designer-bound events ------------------------------------------------------------

// One call of an event: a method by name on an object or component, with
// its arguments. On a game object the methods are "SetActive" (bool),
// "Destroy", or a message to the object's components that have the method.
// With `targetTag` set, the target is found when the event runs: the
// `targetComponent` of the first active object with that tag (a level's
// trigger calling the runner, which lives outside the level's file).
struct EventCall {
    Ref<Object> target;
    std::string targetTag, targetComponent;
    std::string method;
    std::vector<MethodArg> args;
    bool listed = false;  // content gave "args": [...] rather than "arg": value
};

class Event {
public:
    std::vector<EventCall> calls;  // from content
    void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }
    // Runs the content calls in order, then the code listeners.
    void Invoke() const;

private:
    std::vector<std::function<void()>> listeners_;
};

}  // namespace sr

#include "engine/codecs.h"
