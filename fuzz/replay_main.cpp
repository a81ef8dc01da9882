// Runs a fuzz target without libFuzzer: the seeds its writers make, then every file of the folders
// given, once each (a folder that does not exist fails the run); "--seeds-to DIR" writes the seeds into
// DIR instead, to start a fuzzer's corpus.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

namespace {

void run(const vessari::fuzz::Bytes& input) {
    LLVMFuzzerTestOneInput(input.data(), input.size());
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const auto seeds = vessari::fuzz::seeds();
    if (argc == 3 && std::string(argv[1]) == "--seeds-to") {
        fs::create_directories(argv[2]);
        for (std::size_t i = 0; i < seeds.size(); ++i) {
            std::ofstream out(fs::path(argv[2]) / ("seed-" + std::to_string(i)), std::ios::binary);
            out.write(reinterpret_cast<const char*>(seeds[i].data()),
                      static_cast<std::streamsize>(seeds[i].size()));
            if (!out) return 1;
        }
        return 0;
    }
    std::size_t count = 0;
    for (const auto& seed : seeds) {
        run(seed);
        ++count;
    }
    for (int a = 1; a < argc; ++a) {
        // Every target keeps a folder of found inputs: a missing one is a wrong path, not an empty corpus.
        if (!fs::is_directory(argv[a])) {
            std::fprintf(stderr, "no such folder: %s\n", argv[a]);
            return 1;
        }
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(argv[a])) {
            // ".gitkeep" keeps an empty folder in the repository; it is no input.
            if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            const vessari::fuzz::Bytes input{std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>()};
            std::fprintf(stderr, "%s\n", file.filename().c_str());
            run(input);
            ++count;
        }
    }
    std::printf("%zu inputs replayed\n", count);
    return 0;
}
