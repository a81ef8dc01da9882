// The voice device's answer to a directory read, as the transfers take it: three entries, each a
// message's place and length, never one that reaches beyond the device's memory.
#include <algorithm>

#include "fuzz/fuzz_support.h"
#include "voicelib/device_directory.h"
#include "voicelib/message_file.h"
#include "voicelib/voice_link.h"

using namespace vessari;
using namespace vessari::voice;

namespace {

// An entry as the link writes it: start and end field high byte first, the seconds, 0x80.
void putEntry(fuzz::Bytes& out, std::uint32_t start, std::uint32_t length, std::uint8_t seconds) {
    const std::uint32_t end = start + length - kMessageStart;
    for (std::uint32_t v : {start, end})
        for (int shift : {16, 8, 0}) out.push_back(static_cast<std::uint8_t>(v >> shift));
    out.push_back(seconds);
    out.push_back(0x80);
}

}  // namespace

std::vector<fuzz::Bytes> vessari::fuzz::seeds() {
    Bytes three;
    putEntry(three, kMessageStart, 2 * kSampleRate, 2);
    putEntry(three, kMessageStart + 2 * kSampleRate, 5 * kSampleRate, 5);
    putEntry(three, kMessageStart + 7 * kSampleRate, 25 * kSampleRate, 25);
    Bytes cleared(24, 0xFF);
    return {three, cleared, Bytes(24, 0)};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The link hands over the 24 data bytes of a whole answer; a short one never gets this far.
    std::array<std::uint8_t, 3 * 8> answer{};
    std::copy_n(data, std::min(size, answer.size()), answer.begin());
    const Directory directory = parseDirectory(answer);
    for (const DirectoryEntry& e : directory) {
        const std::uint32_t length = e.messageLength();
        fuzz::require(e.seconds() >= 0 && e.seconds() <= kMaxSeconds, "an entry's seconds are 0 to 32");
        fuzz::require(length == 0 || (e.start <= kMemoryEnd && length <= kMemoryEnd - e.start),
                      "a message read from an entry stays inside the device's memory");
    }
    return 0;
}
