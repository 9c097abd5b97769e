// Fuzzes the store's save files: the three records the store keeps (the
// counter's money, a stall's stock, an unlock zone's price) and the list
// wrapper. A text either fills the record or is refused whole; what a record
// writes reads back the same.

#include <cstdlib>

#include "fuzz_support.h"
#include "persistence/json_helper.h"
#include "store/cash_counter.h"
#include "store/stall.h"
#include "store/unlock_stall.h"

namespace {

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
    Try<sr::CashCounter::DataToSave>(text);
    Try<sr::Stall::DataToSave>(text);
    Try<sr::UnlockStall::DataToSave>(text);
    try {
        sr::JsonHelper::FromJson<sr::Stall::DataToSave>(text);
    } catch (const sr::SaveFileError&) {
    }
    return 0;
}
