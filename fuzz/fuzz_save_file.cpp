// Fuzzes the store's save files: the three record shapes the store keeps
// (the counter's money, a stall's stock, an unlock zone's price) and the list
// wrapper. A text either fills the record or is refused whole; what a record
// writes reads back the same.

#include <cstdlib>

#include "fuzz_support.h"
#include "persistence/json_helper.h"

namespace {

struct Counter {
    int MoneyOnTable = 0;
    static void Describe(sr::TypeInfo<Counter>& t) {
        t.field("MoneyOnTable", &Counter::MoneyOnTable);
    }
};
struct Stock {
    int totalItems = 0;
    int CurrentItems = 0;
    float delay = 1.0f;
    static void Describe(sr::TypeInfo<Stock>& t) {
        t.field("totalItems", &Stock::totalItems)
            .field("CurrentItems", &Stock::CurrentItems)
            .field("delay", &Stock::delay);
    }
};
struct Unlock {
    bool IsUnlocked_ByDefulat = false;
    bool IsUnlocked = false;
    int Unlock_Cost = 0;
    static void Describe(sr::TypeInfo<Unlock>& t) {
        t.field("IsUnlocked_ByDefulat", &Unlock::IsUnlocked_ByDefulat)
            .field("IsUnlocked", &Unlock::IsUnlocked)
            .field("Unlock_Cost", &Unlock::Unlock_Cost);
    }
};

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
    if (sr::RecordToJson(back) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = sr::fuzz::Text(data, size);
    Try<Counter>(text);
    Try<Stock>(text);
    Try<Unlock>(text);
    try {
        sr::JsonHelper::FromJson<Stock>(text);
    } catch (const sr::SaveFileError&) {
    }
    return 0;
}
