// System file commands.
#include "core/files/system_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "core/files/sts_archive.h"
#include "core/model/model_defaults.h"
#include "platform/code_page.h"
#include "platform/file_replace.h"
#include "platform/regular_file.h"

namespace vessari {
namespace {

// The model is read and written as its raw bytes, so this size is both the payload length a save
// produces and the count an open compares against to spot a file from another version.
constexpr std::size_t kModelSize = sizeof(SystemModel);

std::string openingError(const std::string& path, const std::string& detail) {
    return "Can't open file: ''" + path + "''\n" + detail;
}

// Loops until every byte is out and retries writes interrupted by a signal. A write that returns
// zero sets errno to EIO, so a caller that reports errno always has a cause to show.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// The file's size from fstat is checked against kStsMaxFileSize before the buffer is allocated, so
// an oversized file is refused without reading it.
SystemFileImage readSystemFileImage(const std::string& path) {
    SystemFileImage image;
    const int fd = openRegularFile(path, image.error);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) != 0) {
        image.error = errno;
        ::close(fd);
    }
    // When fstat fails, the descriptor was already closed above, so this shared early return
    // closes nothing.
    if (fd < 0 || image.error) {
        image.outcome = SystemFileImage::Outcome::NotOpened;
        return image;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size > kStsMaxFileSize) {
        ::close(fd);
        image.outcome = SystemFileImage::Outcome::TooBig;
        return image;
    }
    image.bytes.resize(size);
    std::size_t got = 0;
    // Reading stops at end of file or on an error. If the file shrank after fstat, got stays below
    // size and the image is marked ReadFailed.
    while (got < size) {
        const ssize_t n = ::read(fd, image.bytes.data() + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got < size) image.outcome = SystemFileImage::Outcome::ReadFailed;
    return image;
}

// Runs after both a successful open and a successful save. It records the path as the last system
// in the settings and saves the settings file. It also marks the model saved and updates the title
// and current file.
void SystemFiles::succeeded(const std::string& path) {
    auto& s = m_state.settings;
    setFieldText(s.LastSystemPath, sizeof s.LastSystemPath, path);
    SettingsFlags::LastSystemKnown::assign(s.Flags, 1);
    setSaved(m_state.model(), true);
    m_settingsFile.Save();
    m_state.titleBuffer = path;
    m_state.systemFile = path;
    m_state.untouchedNew = false;
}

int SystemFiles::openPath(const std::string& path, OpenVariant variant) {
    auto& messages = m_state.messages();
    const SystemFileImage image = readSystemFileImage(path);
    switch (image.outcome) {
        case SystemFileImage::Outcome::NotOpened:
            messages.show(openingError(path, "Error number: " + std::to_string(image.error)), "Opening error",
                          MsgIcon::Error);
            return 2;
        case SystemFileImage::Outcome::TooBig:
            messages.show(openingError(path, "File is too big."), "Opening error", MsgIcon::Error);
            return 0;
        case SystemFileImage::Outcome::ReadFailed:
            messages.show(openingError(path, "File reading error."), "Opening error", MsgIcon::Error);
            return 3;
        case SystemFileImage::Outcome::Read:
            break;
    }

    // The file is read into a new system first, so a short payload leaves new-system values behind it; the
    // model in memory is replaced only once the file has loaded. The payload inflates straight into it.
    const auto model = std::make_unique_for_overwrite<SystemModel>();
    MonitorState scratch;
    NewSystemModel(*model, m_state.random, m_state.settings.Flags, scratch);
    const std::span<std::uint8_t> modelBytes(reinterpret_cast<std::uint8_t*>(model.get()), kModelSize);

    // On any decode error this returns before anything in m_state has changed.
    const StsDecodeResult loaded = StsArchive::LoadInto(image.bytes, BuildStsKey(), modelBytes);
    if (loaded.error != StsError::None) {
        const auto message = stsErrorMessage(loaded.error);
        messages.show(message.text, "Talvoro", message.errorIcon ? MsgIcon::Error : MsgIcon::None);
        return kOpenAborted;
    }
    const std::size_t count = loaded.count;
    // A raw file opened as the last system, and shorter than the model, has its tail zeroed
    // instead of keeping new-system defaults. For example, with count 100 and a model of 400
    // bytes, bytes 100 to 399 become 0.
    if (!loaded.container && variant == OpenVariant::LastSystem && count < kModelSize) {
        std::fill(modelBytes.begin() + count, modelBytes.end(), 0);  // beyond a short raw file: zeros
    }

    std::memcpy(&m_state.model(), model.get(), kModelSize);
    ResetMonitorForNewSystem(m_state.monitor);
    // A mismatch only warns: the model is still kept, and the open is recorded as a success.
    if (m_state.model().FormatTag != kModelFormatTag || count != kModelSize) {
        messages.show(
            "Attention, system settings file:\n''" + path + "''\nwas created by another program version!",
            "System configuration file versions mismatch", MsgIcon::Warning);
    }
    succeeded(path);
    return variant == OpenVariant::Dialog ? 1 : 0;
}

int SystemFiles::savePath(const std::string& path) {
    auto& messages = m_state.messages();
    const std::string temp = replacementPattern(path);
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const mode_t mode = replacementMode(path, 0666);
    // mkstemp needs a writable, NUL-terminated template, which is why the name was copied into a
    // vector.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        messages.show(std::strerror(errno), "System error", MsgIcon::Error);
        return 3;
    }
    ::fchmod(fd, mode);

    auto& model = m_state.model();
    // The tag is stamped into the live model, so the tag that is saved and the tag in memory
    // agree.
    model.FormatTag = kModelFormatTag;
    const auto image = StsArchive::Store(std::span(reinterpret_cast<const std::uint8_t*>(&model), kModelSize),
                                         BuildStsKey());

    // The old file stays as it was unless the new one is complete.
    const bool written = !image.empty() && writeAll(fd, image.data(), image.size()) && ::fsync(fd) == 0;
    // errno is captured before close can change it. A failure that left errno at zero, such as an
    // empty archive, is reported as EIO.
    const int writeError = written ? 0 : (errno ? errno : EIO);
    ::close(fd);
    if (!written || ::rename(name.data(), path.c_str()) != 0) {
        // After a complete write, only rename can have failed, so its errno is shown. In every
        // failure case the temporary file is removed and the old file stays untouched.
        const int error = written ? errno : writeError;
        ::unlink(name.data());
        messages.show(std::strerror(error), "System error", MsgIcon::Error);
        return 2;
    }
    succeeded(path);
    return 0;
}

}  // namespace vessari
