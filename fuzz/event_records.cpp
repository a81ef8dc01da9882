// Event log records as the monitoring worker and the Events tab take them from the expander: the list
// lines of a record, the contamination it may store, the filter and the six cell texts of each line.
#include <algorithm>
#include <memory>

#include "core/model/model_defaults.h"
#include "fuzz/fuzz_support.h"
#include "monitor/event_filter_rules.h"
#include "monitor/event_records.h"

using namespace vessari;

namespace {

struct Setting {
    std::unique_ptr<SystemModel> model = std::make_unique<SystemModel>();
    MonitorState monitor;
    ProgramSettings settings{};
    Setting() {
        CRandomSequence rnd;
        ResetProgramSettings(settings);
        NewSystemModel(*model, rnd, settings.Flags, monitor);
    }
};

}  // namespace

std::vector<fuzz::Bytes> vessari::fuzz::seeds() {
    // Records as the simulated expander logs them: an alarm of partition 3, a fault with the high
    // partitions bit, a contamination record, an empty one.
    return {{0x10, 0x83, 0x03, 0x05, 0x01, 0x12, 0x34, 0x56},
            {0x23, 0xC0, 0x01, 0x07, 0x21, 0x01, 0x02, 0x03},
            {kContaminationCode, 0x80, 0x00, 0x09, 0x11, 0x33, 0x44, 0x55},
            {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setting s;
    for (std::size_t at = 0; at + 8 <= size || (at == 0 && size > 0); at += 8) {
        LogEvent record{};
        std::copy_n(data + at, std::min<std::size_t>(8, size - at), record.begin());
        if (StoreContamination(record, s.monitor, 1000)) continue;
        for (const LogEvent& line : EventLines(record)) {
            PassesFilter(line, s.settings);
            const EventCells cells = EventLineCells(line, *s.model);
            (void)cells;
        }
    }
    return 0;
}
