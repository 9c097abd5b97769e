// Fuzzes the input-script reader.

#include "engine/input/input_script.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        // Only InputScriptError counts as a refusal; any other exception escapes and ends the fuzz
        // run.
        sr::InputScript::Parse(sr::fuzz::Text(data, size), "input.json");
    } catch (const sr::InputScriptError&) {
    }
    return 0;
}
