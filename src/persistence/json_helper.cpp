// The save records' JSON (see json_helper.h).

#include "persistence/json_helper.h"

#include "engine/json_util.h"
#include "engine/load_context.h"

namespace sr::detail {

std::string WriteRecord(const TypeDesc& desc, const void* record) {
    std::string s = "{";
    for (const FieldDesc& f : desc.fields) {
        if (s.size() > 1) s += ',';
        s += nlohmann::json(f.name).dump();
        s += ':';
        s += f.write(record).dump();
    }
    s += '}';
    return s;
}

void ReadRecordFields(const TypeDesc& desc, void* record, const nlohmann::json& j,
                      const std::string& at) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldDesc* f = desc.FindField(it.key());
        if (!f) continue;  // a key of another version of the game
        LoadContext ctx("");
        try {
            f->read(record, it.value(), ctx);
        } catch (const ContentError& e) {
            throw SaveFileError("at " + at + "/" + it.key() + ": " + e.message());
        }
    }
}

nlohmann::json ParseSaveText(const std::string& text) {
    try {
        return ParseJson(text, "");
    } catch (const ContentError& e) {
        // Any fault of the text (syntax, a number too large, nesting too deep).
        throw SaveFileError("not valid JSON (" + e.message() + ")");
    }
}

std::string Indent(const std::string& compact) {
    return nlohmann::ordered_json::parse(compact).dump(4);
}

}  // namespace sr::detail
