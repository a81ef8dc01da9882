/*
 * Shared helpers for the fuzz targets: a new system model built with the default settings, one
 * temporary folder per process, input files written into it, message boxes that answer without a
 * user, and a reader that takes input bytes front to back. The folder is a function-local static,
 * so it is made on first use. It is removed either by its destructor at normal exit or by require
 * just before it aborts.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "core/files/program_settings.h"
#include "core/model/model_defaults.h"

namespace vessari::fuzz {

std::unique_ptr<SystemModel> newSystem() {
    auto m = std::make_unique<SystemModel>();
    CRandomSequence rnd;
    MonitorState monitor;
    NewSystemModel(*m, rnd, kDefaultSettingsFlags, monitor);
    return m;
}

namespace {

struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vessari-fuzz-XXXXXX").string();
        // mkdtemp fills in the XXXXXX inside pattern's own buffer, so the folder's name is read
        // back from pattern; without the folder nothing can run, so failure aborts.
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

TempFolder& folder() {
    static TempFolder f;
    return f;
}

}  // namespace

const std::filesystem::path& tempDir() {
    return folder().path;
}

std::filesystem::path writeInput(const std::string& name, std::span<const std::uint8_t> bytes) {
    const auto file = tempDir() / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing first flushes the stream, so good() also catches a write that failed on the flush.
    out.close();
    require(out.good(), "the input could not be written to the temporary folder");
    return file;
}

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::fflush(stderr);
    // abort() runs no destructors: the folder goes first, so nothing is left behind.
    std::error_code ec;
    std::filesystem::remove_all(folder().path, ec);
    std::abort();
}

MsgAnswer QuietMessages::show(const std::string& text, const std::string&, MsgIcon, MsgButtons buttons,
                              std::optional<MsgAnswer> defaultAnswer) {
    ++shown;
    last = text;
    // With no default given, the first answer of each button set is chosen, e.g. YesNoCancel gives
    // Yes.
    if (defaultAnswer) return *defaultAnswer;
    switch (buttons) {
        case MsgButtons::Ok:
        case MsgButtons::OkCancel:
            return MsgAnswer::Ok;
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel:
            return MsgAnswer::Yes;
        case MsgButtons::RetryCancel:
            return MsgAnswer::Retry;
        case MsgButtons::AbortRetryIgnore:
            return MsgAnswer::Abort;
    }
    return MsgAnswer::Ok;
}

std::uint8_t InputReader::byte() {
    return m_at < m_data.size() ? m_data[m_at++] : 0;
}

std::uint16_t InputReader::word() {
    const std::uint16_t low = byte();
    // Little-endian: the bytes 0x34 then 0x12 give 0x1234.
    return static_cast<std::uint16_t>(low | byte() << 8);
}

std::span<const std::uint8_t> InputReader::take(std::size_t n) {
    // m_at is clamped so a read at or past the end gives an empty span; with 5 bytes, m_at 3 and n
    // 4, count is 2.
    const std::size_t count = std::min(n, m_data.size() - std::min(m_at, m_data.size()));
    const auto piece = m_data.subspan(std::min(m_at, m_data.size()), count);
    m_at += count;
    return piece;
}

}  // namespace vessari::fuzz
