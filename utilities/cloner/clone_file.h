// Clone files (*.cln): the image as 8192 text lines of one hexadecimal byte, then its CRC in two lines.
#pragma once

#include <istream>
#include <string>

#include "utilities/cloner/blank_template.h"

namespace vessari {

constexpr std::size_t kCloneFileLines = kCloneImageSize + 2;
// The loader's buffer: the image, the checksum and spare room. Longer files are refused.
constexpr std::size_t kCloneFileMaxLines = 12289;

enum class CloneFileStatus { Ok, Damaged, TooLong };

// The chosen name with ".cln" appended unless it already ends in ".CLN", ".cln" or ".Cln".
std::string cloneFileName(const std::string& chosen);

// The file's whole text, every line ended by CR LF.
std::string formatCloneFile(const CloneMemory& image);

// `image` changes only when the text is a whole, undamaged clone file. Reading stops at the first line
// beyond the loader's buffer.
CloneFileStatus parseCloneFile(std::istream& in, CloneMemory& image);
// A file that does not open counts as damaged.
CloneFileStatus loadCloneFile(const std::string& path, CloneMemory& image);

// Written whole and readable by its owner alone, as it holds access codes: 0 or an errno.
int saveCloneFile(const std::string& path, const CloneMemory& image);

}  // namespace vessari
