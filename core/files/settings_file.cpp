// Reading and writing the settings file.
#include "core/files/settings_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/code_page.h"
#include "platform/file_replace.h"
#include "platform/regular_file.h"

namespace vessari {
namespace {

template <std::size_t N>
void terminate(char (&field)[N]) {
    field[N - 1] = '\0';
}

// Only a regular file counts: a FIFO or a device named there must not hold up the start.
bool opensForReading(const char* path) {
    if (!*path) return false;
    int error = 0;
    const int fd = openRegularFile(path, error);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

void SettingsFile::reportError(int error) {
    // One report per program run: a directory that refuses the file would otherwise repeat it on every save.
    if (m_reported) return;
    m_reported = true;
    m_messages.show(std::to_string(error) + " : System error.", "Talvoro", MsgIcon::None);
}

bool SettingsFile::writeRecord() {
    // Through a temporary file, so a failed write never leaves half a record behind.
    const std::string path = m_path.string();
    const auto* bytes = reinterpret_cast<const char*>(&m_settings);
    const int error = replaceFile(path, std::span(bytes, sizeof m_settings), replacementMode(path, 0644));
    if (error) reportError(error);
    return error == 0;
}

void SettingsFile::sanitize() {
    terminate(m_settings.LastSystemPath);
    terminate(m_settings.ExpanderRangeText);
    terminate(m_settings.PartitionRangeText);
    terminate(m_settings.AddressRangeText);
    terminate(m_settings.PortPath);
    terminate(m_settings.PortName);
}

void SettingsFile::LoadSettingsFile() {
    int error = 0;
    const int fd = openRegularFile(m_path.string(), error);
    if (fd < 0) {
        sanitize();
        writeRecord();
    } else {
        readRecord(fd);
        ::close(fd);
        sanitize();
    }
    updateLastSystemKnown();
}

void SettingsFile::readRecord(int fd) {
    std::uint8_t first = 0;
    if (::read(fd, &first, 1) != 1 || first != kProgramVersion) {
        // Another version: replaced by the defaults, its contents are lost.
        ResetProgramSettings(m_settings);
        writeRecord();
        return;
    }
    ProgramSettings fromFile;
    std::memcpy(&fromFile, &m_settings, sizeof fromFile);  // a short file leaves the rest as it was
    auto* bytes = reinterpret_cast<char*>(&fromFile);
    std::size_t done = 0;
    ::lseek(fd, 0, SEEK_SET);
    while (done < sizeof fromFile) {
        const ssize_t n = ::read(fd, bytes + done, sizeof fromFile - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    std::memcpy(&m_settings, &fromFile, sizeof fromFile);
}

void SettingsFile::updateLastSystemKnown() {
    SettingsFlags::LastSystemKnown::assign(m_settings.Flags,
                                           opensForReading(m_settings.LastSystemPath) ? 1 : 0);
}

void SettingsFile::Save() {
    sanitize();
    writeRecord();
    updateLastSystemKnown();
}

}  // namespace vessari
