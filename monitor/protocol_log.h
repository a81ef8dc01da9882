// The protocol log "%sProtocolFilt.txt": one text line per event line, without duplicates, kept near 2 MB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_set>

#include "monitor/event_records.h"
#include "monitor/monitor_page_link.h"

namespace vessari {

constexpr std::size_t kProtocolLogLimit = 0x200000;     // 2,097,152 bytes
constexpr std::size_t kProtocolLogCutFrom = 0x33333;    // 209,715: the oldest tenth goes
constexpr std::size_t kProtocolLogBuffer = 10'485'760;  // what is read and searched at most

// 20 lower-case hexadecimal digits: system code byte, record index, the line's eight bytes.
std::string EventKey(const EventLine& line);

// The file line of an event: its fields with their widths counted in characters (UTF-8).
std::string ProtocolLogLine(std::uint8_t systemCodeByte, const EventCells& cells, const std::string& key);

// Where an over-long content is cut: after the first line feed at or after the cut point, never past the
// start of the newest line.
std::size_t ProtocolLogKeepFrom(const std::string& content);

class ProtocolLog {
public:
    enum class Result { Written, Duplicate, OpenFailed };

    explicit ProtocolLog(std::filesystem::path path);
    const std::filesystem::path& path() const { return m_path; }

    // Cuts an over-long file, then appends `text` unless the key is found in the file already.
    // OpenFailed leaves `error` with the system error number.
    Result add(const std::string& key, const std::string& text, int& error);

private:
    // What tells a file we last read or wrote from one changed by something else.
    struct FileIdentity {
        bool known = false;
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modifiedNs = 0;
        bool operator==(const FileIdentity&) const = default;
    };

    bool readContent(int& error, std::size_t cap);
    int cutOldest();
    void indexKeys();
    FileIdentity currentIdentity() const;

    std::filesystem::path m_path;
    std::string m_content;  // reused for every line, so the buffer is not allocated again each time
    // The 20 characters behind each "{" of the content: a key is in the file exactly when it is here.
    std::unordered_set<std::string> m_keys;
    // The content is read again only when the file is no longer as this program left it.
    FileIdentity m_cached;
};

}  // namespace vessari
