// Build tool: writes the generated C++ that puts the front end into the shell module.
//
//   hxqd-embed-assets assets <dist folder> <output.cpp> <qualified function> [quality]

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "embed_assets.hpp"

namespace {

// Writes only when the contents change, so that unchanged inputs do not trigger recompiles.
void writeIfChanged(const std::string& file, const std::string& contents) {
    {
        std::ifstream in(file, std::ios::binary);
        if (in) {
            std::ostringstream existing;
            existing << in.rdbuf();
            if (existing.str() == contents) return;
        }
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!(out << contents)) throw std::runtime_error("cannot write " + file);
}

int usage() {
    std::cerr << "usage: hxqd-embed-assets assets <dist> <out.cpp> <function> [quality]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "assets" && (argc == 5 || argc == 6)) {
            const int quality = argc == 6 ? std::stoi(argv[5]) : 11;
            const auto files = hxqd::embed::collectFiles(argv[2]);
            if (files.empty()) throw std::runtime_error(std::string("no files in ") + argv[2]);
            writeIfChanged(argv[3], hxqd::embed::renderAssetTable(files, argv[4], quality));
            return 0;
        }
        return usage();
    } catch (const std::exception& e) {
        std::cerr << "hxqd-embed-assets: " << e.what() << "\n";
        return 1;
    }
}
