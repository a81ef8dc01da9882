// Reading parts of files and writing whole files for the voice file formats.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace vessari::voice {

// Size of a regular file; none when it is missing or not a regular file.
std::optional<std::uintmax_t> regularFileSize(const std::filesystem::path& file);

// `count` bytes from `offset` (fewer at the end of the file); none when it cannot be opened.
std::optional<std::vector<std::uint8_t>> readFileBytes(const std::filesystem::path& file,
                                                       std::uintmax_t offset, std::size_t count);

// The whole file; none when it cannot be read.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& file);

// Through a temporary file and a rename; false when any step failed (the old file stays as it was).
bool writeWholeFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

}  // namespace vessari::voice
