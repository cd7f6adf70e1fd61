// Runs a fuzz target once over every file of the folders named on the command line (its seed
// corpus and the kept reproducers), so the regression check needs neither clang nor libFuzzer.
// A crash, a sanitizer report or an escaped exception fails the run; the file being read is named
// first so the failing input is known.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

} // namespace

int main(int argc, char** argv) {
    std::set<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        if (!std::filesystem::is_directory(argv[i])) {
            continue; // a target may have no reproducers yet
        }
        for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
            if (entry.is_regular_file()) {
                files.insert(entry.path());
            }
        }
    }
    if (files.empty()) {
        std::cerr << "No inputs found.\n";
        return 1;
    }
    for (const auto& file : files) {
        std::cerr << "Running " << file.filename().string() << "\n";
        const std::string bytes = contentsOf(file);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::cerr << "Ran " << files.size() << " inputs.\n";
    return 0;
}
