// Reading a whole file back in a test, as bytes or as text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vessari::test {

// In one read: some files under test are megabytes long, and a character at a time is slow under the
// sanitizers.
template <typename Buffer>
Buffer readWholeFile(const std::filesystem::path& p) {
    std::error_code error;
    const auto size = std::filesystem::file_size(p, error);
    std::ifstream in(p, std::ios::binary);
    if (error || !in) return {};
    Buffer bytes(size, 0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// The file's bytes; empty when it cannot be opened.
inline std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& p) {
    return readWholeFile<std::vector<std::uint8_t>>(p);
}

// The file's bytes as a string; empty when it cannot be opened.
inline std::string readFileText(const std::filesystem::path& p) {
    return readWholeFile<std::string>(p);
}

}  // namespace vessari::test
