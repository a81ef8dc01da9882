// Building voice files byte by byte for the tests, independently of the program's writers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace vessari::test {

using Bytes = std::vector<std::uint8_t>;

inline void putTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

inline void put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline std::uint32_t get32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// A 44-byte header as the files carry it.
inline Bytes riffHeader(const char* form, std::uint32_t audio, std::uint32_t byteRate = 16000,
                        const char* dataTag = "data") {
    Bytes b;
    putTag(b, "RIFF");
    put32(b, audio + 44);
    putTag(b, form);
    putTag(b, "fmt ");
    put32(b, 16);
    put16(b, 1);
    put16(b, 1);
    put32(b, 16000);
    put32(b, byteRate);
    put16(b, 1);
    put16(b, 8);
    putTag(b, dataTag);
    put32(b, audio);
    return b;
}

// Audio bytes that differ from each other and from silence.
inline Bytes ramp(std::size_t n, std::uint8_t seed = 0) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 8));
    return b;
}

inline Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A bank file byte by byte: "BANK", 0, three sizes (the places' own unless given), three 256-byte
// names (length byte first), then the places' audio back to back.
inline Bytes bankBytes(const std::vector<std::pair<std::string, Bytes>>& places,
                       std::vector<std::int32_t> sizes = {}) {
    Bytes b;
    putTag(b, "BANK");
    put32(b, 0);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto size = i < sizes.size()    ? static_cast<std::uint32_t>(sizes[i])
                          : i < places.size() ? static_cast<std::uint32_t>(places[i].second.size())
                                              : 0u;
        put32(b, size);
    }
    for (std::size_t i = 0; i < 3; ++i) {
        Bytes name(256, 0);
        if (i < places.size()) {
            name[0] = static_cast<std::uint8_t>(places[i].first.size());
            std::copy(places[i].first.begin(), places[i].first.end(), name.begin() + 1);
        }
        b.insert(b.end(), name.begin(), name.end());
    }
    for (const auto& p : places) b.insert(b.end(), p.second.begin(), p.second.end());
    return b;
}

inline void writeBytes(const std::filesystem::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace vessari::test
