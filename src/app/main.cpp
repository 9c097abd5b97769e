// stackrun: the game in a window, headless for tests and tools, and the
// authoring tools.

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "app/options.h"
#include "app/run_modes.h"

int main(int argc, char** argv) {
    sr::app::Options options;
    std::string error;
    if (!sr::app::ParseOptions(argc, argv, options, error)) {
        std::cerr << "stackrun: " << error << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << sr::app::Usage();
        return 0;
    }
    return sr::app::Run(options);
}
