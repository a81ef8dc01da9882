// make_voice_library: builds the phrase library shipped beside the programs. Every phrase of each
// speaker's "strings.dat" is spoken by espeak-ng and stored as its message file; the tree and the
// examples are copied as they are.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "voicelib/file_bytes.h"
#include "voicelib/message_composer.h"
#include "voicelib/phrase_library.h"
#include "voicelib/wave_import.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace vessari::voice;

// Silence around each phrase: a short lead, and a tail longer than the part composition leaves out.
constexpr std::size_t kLead = 800;
constexpr std::size_t kTail = kPhraseTail + 800;

// espeak-ng keeps only the first 199 characters of the name of the file it writes, so it runs in that
// file's folder and is given the bare name: the build may lie under a long path.
bool speak(const std::string& espeak, const std::string& voice, const std::string& text,
           const fs::path& wav) {
    std::vector<std::string> args = {espeak, "-v", voice, "-s", "150", "-w", wav.filename().string(), text};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    const std::string folder = wav.parent_path().string();
    pid_t pid = 0;
    const bool started = posix_spawn_file_actions_addchdir_np(&actions, folder.c_str()) == 0 &&
                         posix_spawn(&pid, espeak.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool makePhrase(const std::string& espeak, const std::string& voice, const PhraseNode& node,
                const fs::path& wav) {
    if (!speak(espeak, voice, node.text, wav)) return false;
    const auto bytes = readWholeFile(wav);
    const auto recording = bytes ? readPcmWave(*bytes) : std::nullopt;
    if (!recording) return false;
    AudioBuffer audio(kLead, kSilence);
    const auto speech = toLibraryAudio(*recording);
    audio.insert(audio.end(), speech.begin(), speech.end());
    audio.insert(audio.end(), kTail, kSilence);
    return writeWholeFile(node.file, deviceMessageFile(audio));
}

bool makePhrases(const std::string& espeak, const std::string& voice, const std::vector<PhraseNode>& nodes,
                 const fs::path& wav) {
    for (const auto& node : nodes) {
        if (!node.file.empty() && !makePhrase(espeak, voice, node, wav)) {
            std::fprintf(stderr, "make_voice_library: cannot speak \"%s\"\n", node.text.c_str());
            return false;
        }
        if (!makePhrases(espeak, voice, node.children, wav)) return false;
    }
    return true;
}

std::string firstLine(const fs::path& file) {
    const auto bytes = readWholeFile(file);
    if (!bytes) return {};
    std::string line(bytes->begin(), bytes->end());
    return line.substr(0, line.find_first_of("\r\n"));
}

bool makeSpeaker(const std::string& espeak, const fs::path& source, const fs::path& out) {
    fs::create_directories(out);
    const auto text = readWholeFile(source / "strings.dat");
    if (!text) return false;
    const auto tree = parsePhraseTree(
        libraryText(std::string_view(reinterpret_cast<const char*>(text->data()), text->size())), out);
    const auto wav = out / "speech.tmp.wav";
    const bool ok = makePhrases(espeak, firstLine(source / "voice"), tree, wav);
    fs::remove(wav);
    for (const char* name : {"strings.dat", "examples.dat"}) {
        std::error_code ec;
        fs::copy_file(source / name, out / name, fs::copy_options::overwrite_existing, ec);
        if (ec) return false;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: make_voice_library ESPEAK-NG SOURCE-DIR OUTPUT-DIR\n", stderr);
        return 2;
    }
    const std::string espeak = argv[1];
    const fs::path source = argv[2], out = argv[3];
    for (int n = 1; n <= kMaxSpeakers; ++n) {
        const auto speaker = speakerFolder(source, n);
        if (!fs::is_directory(speaker)) continue;
        if (!makeSpeaker(espeak, speaker, speakerFolder(out, n))) return 1;
    }
    return 0;
}
