// Writing and reading clone files.
#include "utilities/cloner/clone_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>

#include "platform/file_replace.h"
#include "utilities/cloner/clone_crc16.h"

namespace vessari {
namespace {

// Converts a clone image to and from text with one two-digit hexadecimal byte per line, followed
// by the CRC's high byte and then its low byte. formatCloneFile builds the whole text with CR LF
// endings, and saveCloneFile hands that text to replaceFile with owner-only permissions.
// parseCloneFile reads characters straight from the stream buffer and keeps only the first two of
// each line. It commits the image only after every expected line parsed and the CRC matched.
// loadCloneFile accepts regular files only before parsing.
constexpr char kHexDigits[] = "0123456789ABCDEF";

void appendLine(std::string& text, std::uint8_t value) {
    text += kHexDigits[value >> 4];
    text += kHexDigits[value & 0x0F];
    text += "\r\n";
}

int hexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The first two characters of a line as a byte; nothing when they are not two hexadecimal digits.
std::optional<std::uint8_t> lineValue(const std::array<int, 2>& head) {
    const int high = hexValue(head[0]);
    const int low = hexValue(head[1]);
    // A line shorter than two characters keeps -1 in head, which hexValue rejects, so such a line
    // marks the file damaged.
    if (high < 0 || low < 0) return std::nullopt;
    return static_cast<std::uint8_t>(high << 4 | low);
}

}  // namespace

std::string cloneFileName(const std::string& chosen) {
    const std::size_t n = chosen.size();
    if (n >= 4) {
        const std::string tail = chosen.substr(n - 4);
        // Only these three spellings count, so "a.cLn" gets ".cln" appended, giving "a.cLn.cln".
        if (tail == ".CLN" || tail == ".cln" || tail == ".Cln") return chosen;
    }
    return chosen + ".cln";
}

std::string formatCloneFile(const CloneMemory& image) {
    std::string text;
    // Each line takes four characters: two digits plus CR LF.
    text.reserve(kCloneFileLines * 4);
    for (const std::uint8_t b : image) appendLine(text, b);
    const std::uint16_t crc = CloneCrc16(image);
    appendLine(text, static_cast<std::uint8_t>(crc >> 8));
    appendLine(text, static_cast<std::uint8_t>(crc & 0xFF));
    return text;
}

CloneFileStatus parseCloneFile(std::istream& in, CloneMemory& image) {
    std::array<std::uint8_t, kCloneFileLines> values{};
    std::size_t lines = 0;
    bool damaged = false;
    std::streambuf* buf = in.rdbuf();
    using Traits = std::char_traits<char>;
    // Only the first two characters of each line are kept, so no line, however long, is held.
    for (int c = buf->sbumpc(); c != Traits::eof();) {
        // The check comes before each new line, so a file of exactly the maximum line count is
        // read, while one more line returns TooLong.
        if (lines == kCloneFileMaxLines) return CloneFileStatus::TooLong;
        std::array<int, 2> head{-1, -1};
        std::size_t column = 0;
        for (; c != Traits::eof() && c != '\n'; c = buf->sbumpc()) {
            // A CR before the LF falls beyond the second column and is ignored, so both CR LF and
            // bare LF endings parse.
            if (column < head.size()) head[column] = c;
            ++column;
        }
        // Lines past the image and checksum are counted toward the limit but their contents are
        // not checked.
        if (lines < kCloneFileLines) {
            const auto value = lineValue(head);
            if (value) values[lines] = *value;
            damaged = damaged || !value;
        }
        ++lines;
        if (c == '\n') c = buf->sbumpc();
    }
    // A file with fewer lines than the image plus its two checksum lines is damaged even if every
    // line it has is valid.
    if (damaged || lines < kCloneFileLines) return CloneFileStatus::Damaged;
    CloneMemory candidate;
    std::copy_n(values.begin(), kCloneImageSize, candidate.begin());
    const std::uint16_t crc = CloneCrc16(candidate);
    if (values[kCloneImageSize] != (crc >> 8) || values[kCloneImageSize + 1] != (crc & 0xFF)) {
        return CloneFileStatus::Damaged;
    }
    // The caller's image is replaced only here, after the checksum matched.
    image = candidate;
    return CloneFileStatus::Ok;
}

CloneFileStatus loadCloneFile(const std::string& path, CloneMemory& image) {
    // A device or a pipe could feed one endless line; only a regular file has an end to read to.
    struct stat info {};
    // stat follows symbolic links, so a link that points to a regular file is accepted.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return CloneFileStatus::Damaged;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return CloneFileStatus::Damaged;
    return parseCloneFile(in, image);
}

int saveCloneFile(const std::string& path, const CloneMemory& image) {
    const std::string text = formatCloneFile(image);
    return replaceFile(path, text, S_IRUSR | S_IWUSR);
}

}  // namespace vessari
