// Main window texts.
#include "app/app_texts.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace vessari {
namespace {
// Only this one character is searched for, so a path that uses a different separator character is
// taken as one whole name.
constexpr char kSeparator = std::filesystem::path::preferred_separator;
}

// Returns a view into `path` itself, so the caller's text must outlive the result; for example,
// "dir/sub/x.sts" gives "x.sts", and a path ending in a separator gives an empty view.
std::string_view fileNamePart(std::string_view path) {
    const auto pos = path.rfind(kSeparator);
    return pos == std::string_view::npos ? path : path.substr(pos + 1);
}

std::string versionText(std::uint8_t version) {
    char text[16];
    // The high nibble becomes the major and the low nibble the minor number, so 0x5A gives "5.10";
    // the longest result, "15.15", fits the 16-byte buffer.
    std::snprintf(text, sizeof text, "%d.%d", version >> 4, version & 0x0F);
    return text;
}

std::string formatWindowTitle(std::uint8_t version, std::string_view titleBuffer, bool saved) {
    std::string title = "Talvoro, Ver. " + versionText(version) + " - ";
    // Only the file name part of the title buffer is shown, never its directories.
    title += fileNamePart(titleBuffer);
    if (!saved) title += "*";
    return title;
}

// For a 120-character path "C:\a\b\...\x.sts", the result is "C:\" + "..." + "\x.sts". With a
// single separator, first and last are the same position, so "dir\name" becomes "dir\...\name". A
// long path with no separator is returned unchanged.
std::string shortenedMenuPath(std::string_view path) {
    if (path.size() <= 100) return std::string(path);
    const auto first = path.find(kSeparator);
    const auto last = path.rfind(kSeparator);
    if (first == std::string_view::npos) return std::string(path);
    std::string text(path.substr(0, first + 1));
    text += "...";
    text += path.substr(last);
    return text;
}

std::string saveMenuText(std::string_view path) {
    if (path.empty()) return "Save system\tCtrl+S";
    std::string text = "Save system ''";
    text += fileNamePart(path);
    text += "''\tCtrl+S";
    return text;
}

std::string documentOpenFailureText(std::string_view path, int error) {
    // Built by appending: GCC 12 misreads the insert at the front that "'" + std::string(path) compiles to.
    std::string quoted = "'";
    quoted += path;
    quoted += '\'';
    std::string what;
    // The error number alone chooses the sentence; every other value, ENOENT included, gets the
    // generic wording.
    if (error == EACCES) {
        what = "The document " + quoted + " cannot be read.";
    } else if (error == EIO) {
        what = "No program could be started to open the document " + quoted +
               ". Install a viewer for it, or open the file yourself.";
    } else {
        what = "The document " + quoted + " could not be opened.";
    }
    return what + "\nError: " + std::to_string(error);
}

}  // namespace vessari
