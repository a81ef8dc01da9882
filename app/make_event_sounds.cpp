// Build-time tool: writes Talvoro's own event sounds, "alarm.wav" (a siren) and "fault.wav" (beeps), as
// 16-bit mono PCM into the directory given as its argument.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kVolume = 0.45 * 32767;

using Samples = std::vector<std::int16_t>;

// A tone whose frequency follows `frequency(t)` (t in seconds from the tone's start).
template <class F>
void addTone(Samples& out, double seconds, F frequency) {
    double phase = 0;
    const int n = static_cast<int>(seconds * kRate);
    for (int i = 0; i < n; ++i) {
        phase += 2 * std::numbers::pi * frequency(static_cast<double>(i) / kRate) / kRate;
        // A short fade at both ends keeps the tone free of clicks.
        const double edge = std::min({1.0, i / 200.0, (n - i) / 200.0});
        out.push_back(static_cast<std::int16_t>(kVolume * edge * std::sin(phase)));
    }
}

void addSilence(Samples& out, double seconds) {
    out.insert(out.end(), static_cast<std::size_t>(seconds * kRate), 0);
}

Samples siren() {
    Samples s;
    for (int sweep = 0; sweep < 4; ++sweep)
        addTone(s, 0.5, [](double t) { return 650 + 650 * (t < 0.25 ? t / 0.25 : (0.5 - t) / 0.25); });
    return s;
}

Samples beeps() {
    Samples s;
    for (int beep = 0; beep < 3; ++beep) {
        addTone(s, 0.15, [](double) { return 880.0; });
        addSilence(s, 0.1);
    }
    return s;
}

void put32(std::ofstream& f, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f.put(static_cast<char>(v >> (8 * i)));
}
void put16(std::ofstream& f, std::uint16_t v) {
    f.put(static_cast<char>(v & 0xFF));
    f.put(static_cast<char>(v >> 8));
}

bool writeWav(const std::string& path, const Samples& samples) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    f.write("RIFF", 4);
    put32(f, 36 + bytes);
    f.write("WAVEfmt ", 8);
    put32(f, 16);
    put16(f, 1);  // PCM
    put16(f, 1);  // mono
    put32(f, kRate);
    put32(f, kRate * 2);
    put16(f, 2);
    put16(f, 16);
    f.write("data", 4);
    put32(f, bytes);
    for (std::int16_t v : samples) put16(f, static_cast<std::uint16_t>(v));
    return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make-event-sounds DIRECTORY\n", stderr);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    if (!writeWav(dir + "alarm.wav", siren()) || !writeWav(dir + "fault.wav", beeps())) {
        std::fputs("make-event-sounds: cannot write the sounds\n", stderr);
        return 1;
    }
    return 0;
}
