// File access of the voice formats.
#include "voicelib/file_bytes.h"

#include <fstream>
#include <system_error>

#include "platform/file_replace.h"

namespace vessari::voice {

std::optional<std::uintmax_t> regularFileSize(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return std::nullopt;
    return size;
}

std::optional<std::vector<std::uint8_t>> readFileBytes(const std::filesystem::path& file,
                                                       std::uintmax_t offset, std::size_t count) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(static_cast<std::streamoff>(offset));
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes(count);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& file) {
    const auto size = regularFileSize(file);
    if (!size) return std::nullopt;
    auto bytes = readFileBytes(file, 0, static_cast<std::size_t>(*size));
    if (!bytes || bytes->size() != *size) return std::nullopt;
    return bytes;
}

bool writeWholeFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    const std::span<const char> chars(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return replaceFile(file.string(), chars, 0644) == 0;
}

}  // namespace vessari::voice
