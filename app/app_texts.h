// Texts of Talvoro's main window: title, File menu entries and durations.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/model/format_duration.h"

namespace vessari {

// The file name part of a path: behind its last separator, or the whole text.
std::string_view fileNamePart(std::string_view path);

// "Talvoro, Ver. 5.10 - <name>" with a trailing "*" while the model is not saved.
std::string formatWindowTitle(std::uint8_t version, std::string_view titleBuffer, bool saved);

// The last-system entry: a path of more than 100 characters keeps its part up to the first separator,
// then "...", then its part from the last separator.
std::string shortenedMenuPath(std::string_view path);

// "Save system ''name''\tCtrl+S", or "Save system\tCtrl+S" without a name.
std::string saveMenuText(std::string_view path);

// The box of a document that did not open for another reason than a missing file: what failed, with the
// document's path, above "Error: %d" with the error number.
std::string documentOpenFailureText(std::string_view path, int error);

// "%d.%d" of the two nibbles of the version byte.
std::string versionText(std::uint8_t version);

}  // namespace vessari
