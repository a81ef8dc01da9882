// Reading the phrase library's folders and text files.
#include "voicelib/phrase_library.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/code_page.h"
#include "voicelib/file_bytes.h"
#include "voicelib/message_composer.h"
#include "voicelib/message_file.h"

namespace vessari::voice {
namespace {

bool validUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the count of continuation bytes: 0xxxxxxx none, 110xxxxx one,
        // 1110xxxx two, 11110xxx three; any other lead byte fails.
        const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A sequence that would run past the end of the text is invalid.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            // Every continuation byte must have the form 10xxxxxx.
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

std::vector<std::string> lines(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        // The last line needs no newline, and a final newline adds no empty line: "a\r\n\nb\n"
        // gives "a", "" and "b".
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        // Only one carriage return right before the newline is removed, so CRLF files split like
        // LF files.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(std::move(line));
        start = end + 1;
    }
    return out;
}

std::string readText(const std::filesystem::path& file) {
    const auto bytes = readWholeFile(file);
    // A missing or unreadable file gives empty text, and so no nodes and no examples.
    if (!bytes) return {};
    return libraryText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

PhraseNode makeNode(const std::string& line, const std::filesystem::path& folder) {
    PhraseNode node;
    // Only the first '#' splits the line: "12#Yes#No" is file name "12" with the text "Yes#No".
    const auto hash = line.find('#');
    if (hash == std::string::npos) {
        node.text = line;
        return node;
    }
    node.phrase = true;
    node.text = line.substr(hash + 1);
    const std::string name = line.substr(0, hash);
    // An unsafe or empty name leaves file empty. The node is still a phrase, but it is never valid
    // and is never collected.
    if (isSafePhraseName(name)) node.file = folder / (name + ".mes");
    return node;
}

// The .wav of a phrase takes the .mes name (never over an existing .mes); an accepted file is valid and
// a WAVE one is converted.
void readyPhrase(PhraseNode& node) {
    // Headings, and phrases without a safe file name, have nothing to ready.
    if (node.file.empty()) return;
    std::error_code ec;
    auto wav = node.file;
    wav.replace_extension(".wav");
    // File errors are only collected in ec; whether or not the rename works, the .mes name is
    // examined next.
    if (std::filesystem::exists(wav, ec) && !std::filesystem::exists(node.file, ec)) {
        std::filesystem::rename(wav, node.file, ec);
    }
    const auto head = readFileBytes(node.file, 0, kHeaderSize);
    const auto header = head ? readHeader(*head) : std::nullopt;
    // A file that is missing, shorter than 44 bytes or not accepted leaves the node invalid.
    if (!header || !isAccepted(*header, {.allowWave = true, .checkSize = false})) return;
    node.valid = true;
    // valid is already set at this point, whatever the conversion returns.
    if (isWave(*header)) convertPhraseFile(node.file);
}

void readyTree(std::vector<PhraseNode>& nodes) {
    for (auto& node : nodes) {
        readyPhrase(node);
        readyTree(node.children);
    }
}

// The pointers lead into tree, so the tree must stay unchanged for as long as they are used.
void collectPhrases(const std::vector<PhraseNode>& nodes, std::vector<const PhraseNode*>& out) {
    for (const auto& node : nodes) {
        if (node.phrase && !node.file.empty()) out.push_back(&node);
        collectPhrases(node.children, out);
    }
}

}  // namespace

std::filesystem::path libraryRoot(const std::filesystem::path& programDir) {
    std::error_code ec;
    const auto lib = programDir / "Lib";
    // An existing "Lib" is always preferred. Otherwise "VoiceLib" is created, and its path is
    // returned even when creating it fails.
    if (std::filesystem::is_directory(lib, ec)) return lib;
    const auto voiceLib = programDir / "VoiceLib";
    std::filesystem::create_directories(voiceLib, ec);
    return voiceLib;
}

std::filesystem::path speakerFolder(const std::filesystem::path& root, int speaker) {
    return root / ("Dic" + std::to_string(speaker));
}

std::vector<int> speakerNumbers(const std::filesystem::path& root) {
    std::vector<int> out;
    std::error_code ec;
    // Each of the numbers 1 to kMaxSpeakers is checked, so gaps are allowed: folders Dic1 and Dic3
    // give {1, 3}.
    for (int n = 1; n <= kMaxSpeakers; ++n) {
        if (std::filesystem::is_directory(speakerFolder(root, n), ec)) out.push_back(n);
    }
    return out;
}

std::string libraryText(std::string_view bytes) {
    // Text that is valid UTF-8 is kept as it is; any other text is taken as Windows-1251.
    if (validUtf8(bytes)) return std::string(bytes);
    return cp1251ToUtf8(bytes);
}

bool isSafePhraseName(std::string_view name) {
    // Names with a separator or with ".." are refused, so folder / name stays inside the speaker
    // folder.
    return !name.empty() && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos;
}

std::vector<PhraseNode> parsePhraseTree(std::string_view text, const std::filesystem::path& folder) {
    std::vector<PhraseNode> roots;
    // levels[d] points at the list receiving depth-d lines, and levels.back() at the children of
    // the last node added.
    std::vector<std::vector<PhraseNode>*> levels = {&roots};  // the child list open at each depth
    for (const auto& line : lines(text)) {
        std::size_t depth = 0;
        while (depth < line.size() && line[depth] == '\t') ++depth;
        // Lines that are empty or hold only tabs are skipped.
        if (depth == line.size()) continue;
        // A line indented deeper than one below its parent is that parent's child.
        depth = std::min(depth, levels.size() - 1);
        // The pointers into deeper lists are dropped before push_back can move the siblings that
        // own those lists.
        levels.resize(depth + 1);
        auto& siblings = *levels[depth];
        siblings.push_back(makeNode(line.substr(depth), folder));
        levels.push_back(&siblings.back().children);
    }
    return roots;
}

std::vector<PhraseNode> loadSpeaker(const std::filesystem::path& folder) {
    // Every speaker's tree is read from its "strings.dat".
    auto tree = parsePhraseTree(readText(folder / "strings.dat"), folder);
    // Phrases are readied only after parsing, so renames and conversions happen once per load.
    readyTree(tree);
    return tree;
}

std::vector<ExampleMessage> loadExamples(const std::filesystem::path& folder,
                                         const std::vector<PhraseNode>& tree) {
    std::vector<const PhraseNode*> phrases;
    collectPhrases(tree, phrases);
    std::vector<ExampleMessage> out;
    const auto all = lines(readText(folder / "examples.dat"));
    for (std::size_t i = 0; i < all.size(); ++i) {
        ExampleMessage example;
        // line keeps the index in the file, so it still counts lines that are dropped.
        example.line = static_cast<int>(i);
        std::size_t start = 0;
        // The test is <= so that the field after the last comma is read; an empty field fails
        // isSafePhraseName.
        while (start <= all[i].size()) {
            auto end = all[i].find(',', start);
            if (end == std::string::npos) end = all[i].size();
            const auto name = all[i].substr(start, end - start);
            // Paths are compared as whole lowercased strings, so "Hi" finds a phrase whose file is
            // "hi.mes".
            const auto wanted = lower((folder / (name + ".mes")).string());
            const auto found = std::find_if(phrases.begin(), phrases.end(), [&](const PhraseNode* p) {
                return lower(p->file.string()) == wanted;
            });
            if (isSafePhraseName(name) && found != phrases.end()) {
                example.text += (*found)->text + " ";
                example.files.push_back((*found)->file);
            }
            start = end + 1;
        }
        // Lines without any phrase found are dropped.
        if (!example.files.empty()) out.push_back(std::move(example));
    }
    return out;
}

}  // namespace vessari::voice
