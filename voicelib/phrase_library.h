// The phrase library on disk: the library root, its speaker folders, each speaker's phrase tree
// ("strings.dat") and example messages ("examples.dat").
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vessari::voice {

constexpr int kMaxSpeakers = 9;

// Program folder + "Lib" when that exists, else program folder + "VoiceLib" (created when missing).
std::filesystem::path libraryRoot(const std::filesystem::path& programDir);

// Speaker numbers 1 to 9 whose folder "DicN" exists under the root.
std::vector<int> speakerNumbers(const std::filesystem::path& root);
std::filesystem::path speakerFolder(const std::filesystem::path& root, int speaker);

struct PhraseNode {
    std::string text;            // shown (UTF-8)
    std::filesystem::path file;  // the phrase's .mes file; empty for a heading
    bool phrase = false;         // the line held "#"
    bool valid = false;          // its file is there and accepted: only such phrases can be used
    std::vector<PhraseNode> children;
};

// Library text files are UTF-8 when they are valid UTF-8, else Windows-1251.
std::string libraryText(std::string_view bytes);

// A phrase file name that stays inside its speaker folder: no path separator, no "..".
bool isSafePhraseName(std::string_view name);

// The tree of "strings.dat" (one node a line, children one tab deeper); a missing file gives none.
std::vector<PhraseNode> parsePhraseTree(std::string_view text, const std::filesystem::path& folder);

// Loads a speaker's tree and readies its phrase files: a "name.wav" becomes "name.mes", and an accepted
// WAVE phrase is converted to a message file in place.
std::vector<PhraseNode> loadSpeaker(const std::filesystem::path& folder);

struct ExampleMessage {
    int line = 0;                              // its line in "examples.dat", from 0
    std::string text;                          // the found phrases' texts, each followed by a blank
    std::vector<std::filesystem::path> files;  // the found phrases, in order
};

// The example lines of "examples.dat" with at least one phrase found in the tree (without regard to case).
std::vector<ExampleMessage> loadExamples(const std::filesystem::path& folder,
                                         const std::vector<PhraseNode>& tree);

}  // namespace vessari::voice
