// A fresh directory of a benchmark's own in the temporary directory.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vessari::bench {

// <temporary directory>/<name>-XXXXXX, made new for the user alone (mkdtemp): never a directory that
// someone else made first under a name known in advance, so nothing is written through a link of theirs.
inline std::filesystem::path makeBenchDirectory(const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

}  // namespace vessari::bench
