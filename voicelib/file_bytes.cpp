// File access of the voice formats.
#include "voicelib/file_bytes.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/file_replace.h"
#include "platform/regular_file.h"

namespace vessari::voice {

// Both checks take an error code, so a missing or unreadable path yields none instead of throwing;
// is_regular_file follows symbolic links.
std::optional<std::uintmax_t> regularFileSize(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return std::nullopt;
    return size;
}

std::optional<std::vector<std::uint8_t>> readFileBytes(const std::filesystem::path& file,
                                                       std::uintmax_t offset, std::size_t count) {
    // Never waits on a FIFO or a device that carries a message file's name.
    int error = 0;
    const int fd = openRegularFile(file.string(), error);
    if (fd < 0) return std::nullopt;
    std::vector<std::uint8_t> bytes(count);
    std::size_t done = 0;
    while (done < count) {
        // Each pread resumes at offset plus the bytes already read, so short reads continue where
        // they stopped; EINTR retries, while end of file or an error stops the loop.
        const ssize_t n = ::pread(fd, bytes.data() + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Keeps only what arrived: 100 bytes asked at offset 950 of a 1000-byte file give 50.
    bytes.resize(done);
    return bytes;
}

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& file) {
    const auto size = regularFileSize(file);
    if (!size) return std::nullopt;
    auto bytes = readFileBytes(file, 0, static_cast<std::size_t>(*size));
    // A read shorter than the size found (the file shrank, or a read error) counts as a failure,
    // not a partial result.
    if (!bytes || bytes->size() != *size) return std::nullopt;
    return bytes;
}

bool writeWholeFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    // A char view over the same bytes, as replaceFile takes them.
    const std::span<const char> chars(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return replaceFile(file.string(), chars, replacementMode(file.string(), 0644)) == 0;
}

}  // namespace vessari::voice
