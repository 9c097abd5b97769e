// Fuzzes the store's save files: the three records the store keeps (the
// counter's money, a stall's stock, an unlock zone's price) and the list
// wrapper. A text either fills the record or is refused whole; what is read
// and written again reads back to the same values and the same text.

#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "persistence/json_helper.h"
#include "store/cash_counter.h"
#include "store/stall.h"
#include "store/unlock_stall.h"

namespace {

// Field by field, as the record's JSON holds it: a float compares by its
// bits (so -0 and 0 differ, and a value that drifted would show).
template <class T>
bool SameValues(const T& a, const T& b) {
    const nlohmann::json x = nlohmann::json::parse(sr::RecordToJson(a));
    const nlohmann::json y = nlohmann::json::parse(sr::RecordToJson(b));
    for (auto it = x.begin(); it != x.end(); ++it) {
        const nlohmann::json& v = y[it.key()];
        if (it->is_number_float() && v.is_number_float()) {
            const float f = it->get<float>(), g = v.get<float>();
            if (std::memcmp(&f, &g, sizeof f) != 0) return false;
        } else if (*it != v) {
            return false;
        }
    }
    return true;
}

template <class T>
void Try(const std::string& text) {
    T record;
    try {
        sr::RecordFromJson(text, record);
    } catch (const sr::SaveFileError&) {
        return;
    }
    const std::string written = sr::RecordToJson(record);
    T back;
    sr::RecordFromJson(written, back);  // throws (and fails) if it does not read back
    if (sr::RecordToJson(back) != written || !SameValues(record, back)) std::abort();
    // As a list, too.
    const std::string list = sr::JsonHelper::ToJson(std::vector<T>{record, back});
    const std::vector<T> again = sr::JsonHelper::FromJson<T>(list);
    if (again.size() != 2 || !SameValues(again[0], record) || !SameValues(again[1], record))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = sr::fuzz::Text(data, size);
    Try<sr::CashCounter::DataToSave>(text);
    Try<sr::Stall::DataToSave>(text);
    Try<sr::UnlockStall::DataToSave>(text);
    try {
        for (const auto& stall : sr::JsonHelper::FromJson<sr::Stall::DataToSave>(text))
            Try<sr::Stall::DataToSave>(sr::RecordToJson(stall));
    } catch (const sr::SaveFileError&) {
    }
    return 0;
}
