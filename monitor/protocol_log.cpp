// Writing the protocol log.
#include "monitor/protocol_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "monitor/utf8_characters.h"
#include "platform/file_replace.h"

namespace vessari {
namespace {

// Left-aligned in a field of `width` characters, as "%-Ns" does with bytes.
std::string padded(const std::string& text, std::size_t width) {
    // Width is counted in UTF-8 characters, not bytes, so multibyte text lines up like ASCII; text
    // already at or over the width is returned whole, never cut.
    const std::size_t n = utf8Characters(text);
    return n >= width ? text : text + std::string(width - n, ' ');
}

// Owns a descriptor and closes it on scope exit, so each early return in readContent and add
// closes the file; copying is deleted so it is closed once.
class FileHandle {
public:
    explicit FileHandle(int fd) : m_fd(fd) {}
    ~FileHandle() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

std::string EventKey(const EventLine& line) {
    char key[24];
    const LogEvent& b = line.record;
    // Ten bytes as two hex digits each make the 20-character key; with its terminator it fits in
    // 24.
    std::snprintf(key, sizeof key, "%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x", line.systemCodeByte,
                  line.readIndex, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
    return key;
}

std::string ProtocolLogLine(std::uint8_t systemCodeByte, const EventCells& cells, const std::string& key) {
    char code[16];
    std::snprintf(code, sizeof code, "Code:%02x ", systemCodeByte);
    // The key sits in braces padded to 20 characters, and indexKeys reads exactly the 20
    // characters after '{'.
    return code + cells.time + "\t" + padded(cells.event, 50) + " Ostra:" + padded(cells.expander, 2) +
           " Partition:" + padded(cells.partition, 2) + " Address:" + padded(cells.detector, 12) +
           " TYPE:" + padded(cells.type, 8) + " {" + padded(key, 20) + "}\n";
}

ProtocolLog::ProtocolLog(std::filesystem::path path) : m_path(std::move(path)) {}

bool ProtocolLog::readContent(int& error, std::size_t cap) {
    // O_CREAT makes a missing log an empty one rather than a failure.
    FileHandle file(::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (file.fd() < 0) {
        error = errno;
        return false;
    }
    m_content.clear();
    m_content.reserve(std::min<std::size_t>(kProtocolLogLimit + kProtocolLogLimit / 4, kProtocolLogBuffer));
    char chunk[65536];
    // Reading stops at cap bytes, at end of file or on a read error other than EINTR; even after
    // an error, true is returned with what was read.
    while (m_content.size() < cap) {
        const std::size_t want = std::min(sizeof chunk, cap - m_content.size());
        const ssize_t got = ::read(file.fd(), chunk, want);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        m_content.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
}

std::size_t ProtocolLogKeepFrom(const std::string& content) {
    const std::size_t feed = content.find('\n', kProtocolLogCutFrom);
    std::size_t keepFrom = feed == std::string::npos ? kProtocolLogCutFrom : feed + 1;
    // The newest line (the one just written, or whatever ends the file) always stays: in a file with no
    // line feed between the cut point and that line (not one of ours), the cut falls on the cut point
    // itself, which still drops the oldest tenth.
    const std::size_t beforeEnd = content.empty() ? 0 : content.size() - 1;
    // Searching from beforeEnd - 1 skips the final character, so a trailing line feed is not taken
    // as the newest line's start.
    const std::size_t previous = beforeEnd == 0 ? std::string::npos : content.rfind('\n', beforeEnd - 1);
    const std::size_t newest = previous == std::string::npos ? 0 : previous + 1;
    if (keepFrom > newest) keepFrom = std::max(newest, kProtocolLogCutFrom);
    // The clamp covers content shorter than the cut point.
    return std::min(keepFrom, content.size());
}

int ProtocolLog::cutOldest() {
    m_content.erase(0, ProtocolLogKeepFrom(m_content));
    // The file is rewritten with the kept tail; 0 means success, anything else is an error number.
    return replaceFile(m_path.string(), m_content, 0644);
}

ProtocolLog::FileIdentity ProtocolLog::currentIdentity() const {
    struct stat st {};
    // A failed stat gives an identity with known false, which add treats as a changed file.
    if (::stat(m_path.c_str(), &st) != 0) return {};
    // Device, inode, size and nanosecond modification time together reveal another writer or a
    // replaced file.
    return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

void ProtocolLog::indexKeys() {
    m_keys.clear();
    constexpr std::size_t kKeyLength = 20;
    for (std::size_t at = m_content.find('{'); at != std::string::npos; at = m_content.find('{', at + 1)) {
        // Any later '{' is nearer still to the end, so the scan can stop.
        if (at + 1 + kKeyLength > m_content.size()) break;
        m_keys.emplace(m_content, at + 1, kKeyLength);
    }
}

ProtocolLog::Result ProtocolLog::add(const std::string& key, const std::string& text, int& error) {
    const FileIdentity before = currentIdentity();
    // The copy is reread when the file changed or cannot be stat'ed; otherwise the cached copy is
    // used and only cut if it grew past the limit.
    if (!before.known || !(before == m_cached)) {
        m_cached = {};
        if (!readContent(error, kProtocolLogBuffer)) return Result::OpenFailed;
        if (m_content.size() > kProtocolLogLimit) {
            // A file longer than the buffer (grown by other means) is cut on its whole content, so nothing
            // but its oldest part is lost.
            if (m_content.size() >= kProtocolLogBuffer && !readContent(error, SIZE_MAX))
                return Result::OpenFailed;
            if (const int e = cutOldest(); e != 0) {
                error = e;
                return Result::OpenFailed;
            }
        }
        indexKeys();
    } else if (m_content.size() > kProtocolLogLimit) {
        if (const int e = cutOldest(); e != 0) {
            error = e;
            m_cached = {};
            return Result::OpenFailed;
        }
        indexKeys();
    }
    // Taken after any cut, since replaceFile changes the file's identity.
    m_cached = currentIdentity();
    // A full key is looked up in the index by its first 20 characters; a shorter one is searched
    // as text after '{'.
    if (key.size() >= 20 ? m_keys.count(key.substr(0, 20)) != 0
                         : m_content.find("{" + key) != std::string::npos)
        return Result::Duplicate;
    // Without O_CREAT, a file removed since it was read makes this open fail.
    FileHandle file(::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    if (file.fd() < 0) {
        error = errno;
        // Clearing the cache forces the next add to reread the file.
        m_cached = {};
        return Result::OpenFailed;
    }
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(file.fd(), p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = errno;
            m_cached = {};
            return Result::OpenFailed;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // Keep the copy as the file now is, so the next line needs no reading.
    const std::size_t oldSize = m_content.size();
    m_content += text;
    // The scan starts 20 bytes before the old end, so a '{' whose 20 characters were incomplete
    // before is indexed now.
    for (std::size_t at = m_content.find('{', oldSize > 20 ? oldSize - 20 : 0); at != std::string::npos;
         at = m_content.find('{', at + 1)) {
        if (at + 21 <= m_content.size()) m_keys.emplace(m_content, at + 1, 20);
    }
    m_cached = currentIdentity();
    // A size that disagrees with the copy means the file changed in between; the cache is dropped
    // so the next add rereads it.
    if (m_cached.size != m_content.size()) m_cached = {};
    return Result::Written;
}

}  // namespace vessari
