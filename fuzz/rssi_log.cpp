// The radio level log as the history window reads it: a ring's header and bytes as they stand on disk.
// Samples appended to two rings read back as appended, newest last, and never in the other ring.
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "fuzz/fuzz_support.h"
#include "monitor/rssi_log.h"

using namespace vessari;

namespace {

// The whole log, sparse: only the rings a run touches are written, and they are put back to zeros.
const std::filesystem::path& logFile() {
    static const std::filesystem::path file = [] {
        const auto f = fuzz::tempDir() / "RSSI_LOG.dat";
        std::FILE* out = std::fopen(f.c_str(), "wb");
        fuzz::require(out && ::ftruncate(::fileno(out), kRssiLogSize) == 0 && std::fclose(out) == 0,
                      "the log is made");
        return f;
    }();
    return file;
}

void putRing(int slot, std::span<const std::uint8_t> bytes) {
    std::FILE* f = std::fopen(logFile().c_str(), "r+b");
    std::fseek(f, static_cast<long>(slot) * kRssiSlotSize, SEEK_SET);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

int slotOf(std::uint16_t word) {
    return word % kRssiSlotCount;
}

}  // namespace

std::vector<fuzz::Bytes> vessari::fuzz::seeds() {
    // A slot number, a ring as the appends leave it, then the samples of the round trip.
    Bytes ring{5, 0, 3, 0, 3, 0, 40, 41, 42};
    Bytes wrapped{1, 0, 0xFA, 0x1F, 0xFB, 0x1F, 9, 8, 7, 6};
    Bytes last{0xFF, 4, 0, 0, 0, 0};
    return {ring, wrapped, last};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputReader in({data, size});
    const int slot = slotOf(in.word());
    const auto ring = in.take(kRssiSlotSize);
    putRing(slot, ring);
    std::array<std::uint8_t, kRssiRingSize> out{};
    {
        const RssiLogHandle log = OpenRssiLog(logFile());
        const int count = RssiLogGetSlot(log.get(), slot, out);
        fuzz::require(count >= 0 && count < kRssiRingSize, "a ring gives at most its size");
    }

    // Two other rings, appended in turn from the rest of the input.
    const int first = (slot + 1) % kRssiSlotCount;
    const int second = (slot + 2) % kRssiSlotCount;
    const fuzz::Bytes zeros(kRssiSlotSize, 0);
    putRing(first, zeros);
    putRing(second, zeros);
    const auto samples = in.rest();
    {
        RssiLogHandle log(std::fopen(logFile().c_str(), "r+b"));
        for (std::size_t k = 0; k < samples.size(); ++k)
            fuzz::require(RssiLogPut(log.get(), k % 2 ? second : first, samples[k]), "a sample is appended");
    }
    const RssiLogHandle log = OpenRssiLog(logFile());
    for (int which = 0; which < 2; ++which) {
        std::vector<std::uint8_t> put;
        for (std::size_t k = which; k < samples.size(); k += 2) put.push_back(samples[k]);
        const std::size_t kept = std::min<std::size_t>(put.size(), kRssiRingSize - 1);
        const int count = RssiLogGetSlot(log.get(), which ? second : first, out);
        fuzz::require(static_cast<std::size_t>(count) == kept, "a ring counts its samples");
        fuzz::require(
            std::equal(put.end() - static_cast<long>(kept), put.end(), out.end() - static_cast<long>(kept)),
            "a ring reads back its own samples, newest last");
    }
    putRing(slot, zeros);
    putRing(first, zeros);
    putRing(second, zeros);
    return 0;
}
