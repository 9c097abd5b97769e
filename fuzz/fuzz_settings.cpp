// Fuzzes the settings store's file: whatever it holds, the store opens, keeps
// what reads well, and what it then saves reads back the same.

#include <cstdlib>
#include <fstream>

#include "engine/settings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sr;
    static const bool quiet = (fuzz::Quiet(), true);
    (void)quiet;
    const auto dir = fuzz::Folder() / "settings";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / "settings.json";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    SettingsStore store(file);
    const int coins = store.GetInt("Coins", 7);
    const float volume = store.GetFloat("Volume", 0.5f);
    const std::string name = store.GetString("Name", "none");
    store.SetInt("Probe", 42);
    if (!store.Flush()) std::abort();
    SettingsStore again(file);
    if (again.GetInt("Probe", 0) != 42 || again.GetInt("Coins", 7) != coins ||
        again.GetFloat("Volume", 0.5f) != volume || again.GetString("Name", "none") != name)
        std::abort();  // what was kept did not survive a save
    return 0;
}
