// Wavrek's channel logs as the history window reads them, whatever their bytes: the overview and the
// detail drawing. Samples the logs take come back in the history of their own channel only.
#include <algorithm>

#include "fuzz/fuzz_support.h"
#include "utilities/analyzer/channel_logs.h"
#include "utilities/analyzer/history_reader.h"

using namespace vessari;

std::vector<fuzz::Bytes> vessari::fuzz::seeds() {
    // Logs as the logger leaves them: a header, then one byte per sample.
    std::vector<Bytes> out;
    for (std::uint32_t samples : {0u, 40u, 1500u}) {
        const auto header = logHeader(samples);
        Bytes log(header.begin(), header.end());
        for (std::uint32_t k = 0; k < samples; ++k) log.push_back(logByte(static_cast<std::uint8_t>(k * 13)));
        out.push_back(log);
    }
    return out;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::writeInput("LOGCH1.wav", {data, size});
    readOverview(file);
    const int step = size ? 1 + data[0] % 40 : 1;
    const std::int64_t start = size > 1 ? data[1] * 7 : 0;
    readDetail(file, start, step);
    readDetail(file, -start, step);

    // The input as samples of channels 2 and 3, logged in turn.
    const auto dir = fuzz::tempDir() / "logs";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::vector<AnalyzerSample> two, three;
    for (std::size_t k = 0; k < size; ++k)
        (k % 2 ? three : two).push_back({data[k], static_cast<std::int32_t>(k)});
    {
        ChannelLogs logs(dir);
        fuzz::require(logs.OpenLog(), "the logs open");
        fuzz::require(logs.append(2, two) && logs.append(3, three), "the samples are logged");
        fuzz::require(logs.CloseLog(), "the logs close");
    }
    for (int channel : {2, 3}) {
        const auto& samples = channel == 2 ? two : three;
        const DetailDrawing drawn = readDetail(logPath(dir, channel), 0, 1);
        const std::size_t shown = std::min<std::size_t>(samples.size(), kDetailSteps);
        fuzz::require(drawn.points.size() == shown, "a log draws one point per sample");
        for (std::size_t k = 0; k < shown; ++k)
            fuzz::require(drawn.points[k].value == historyValue(logByte(samples[k].level)),
                          "a log draws its own channel's samples");
    }
    return 0;
}
