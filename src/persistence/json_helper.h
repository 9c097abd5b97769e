#pragma once
// The JSON of the store's save records: compact, one key per field in the
// record's declaration order (not sorted), floats with the fewest digits that
// read back to the same value:  {"totalItems":10,"CurrentItems":3,"delay":0.5}
//
// - A record is a plain struct with a static Describe(TypeInfo<T>&), the same
//   table that loads it from content; its fields are whole numbers, numbers,
//   booleans or texts.
// - Reading fills a record that already holds values: a key missing from the
//   text keeps the field's value, an unknown key is ignored, and a value of
//   the wrong type (or text that is not one JSON object) throws
//   SaveFileError naming the JSON path.
// - Lists are wrapped in an object, {"Items":[{...},{...}]}, because a save
//   file always holds one object.

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/types.h"

namespace sr {

// A save file's text that does not hold the record it should.
class SaveFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
std::string WriteRecord(const TypeDesc& desc, const void* record);
// `j` must be an object; `at` is the JSON path of it ("" for the top).
void ReadRecordFields(const TypeDesc& desc, void* record, const nlohmann::json& j,
                      const std::string& at);
nlohmann::json ParseSaveText(const std::string& text);
std::string Indent(const std::string& compact);
}  // namespace detail

// One record's compact JSON, keys in field order.
template <class T>
std::string RecordToJson(const T& record) {
    return detail::WriteRecord(TypeRegistry::Record<T>(), &record);
}

// Reads `text` over `record` (see the rules above). Throws SaveFileError.
template <class T>
void RecordFromJson(const std::string& text, T& record) {
    nlohmann::json j = detail::ParseSaveText(text);
    if (!j.is_object()) throw SaveFileError("expected one JSON object {...}");
    T parsed = record;  // nothing changes unless the whole text reads
    detail::ReadRecordFields(TypeRegistry::Record<T>(), &parsed, j, "");
    record = parsed;
}

class JsonHelper {
public:
    // The wrapper the list files hold: {"Items":[...]}.
    template <class T>
    struct Wrapper {
        std::vector<T> Items;
    };

    template <class T>
    static std::string ToJson(const std::vector<T>& array, bool prettyPrint = false) {
        std::string s = "{\"Items\":[";
        for (size_t i = 0; i < array.size(); ++i) s += (i ? "," : "") + RecordToJson(array[i]);
        s += "]}";
        return prettyPrint ? detail::Indent(s) : s;
    }

    // The Items of a wrapper text; each element starts from T's construction
    // values. Throws SaveFileError.
    template <class T>
    static std::vector<T> FromJson(const std::string& json) {
        nlohmann::json j = detail::ParseSaveText(json);
        if (!j.is_object()) throw SaveFileError("expected one JSON object {\"Items\":[...]}");
        std::vector<T> out;
        auto it = j.find("Items");
        if (it == j.end()) return out;
        if (!it->is_array()) throw SaveFileError("at /Items: expected a list [...]");
        for (size_t i = 0; i < it->size(); ++i) {
            const std::string at = "/Items/" + std::to_string(i);
            if (!(*it)[i].is_object()) throw SaveFileError("at " + at + ": expected an object");
            T item{};
            detail::ReadRecordFields(TypeRegistry::Record<T>(), &item, (*it)[i], at);
            out.push_back(std::move(item));
        }
        return out;
    }
};

}  // namespace sr
