// Times the Configuration tab's rebuild of a full system: tree, list of a full expander and statistics.
#include <QApplication>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "editor/config_tree.h"
#include "editor/device_list.h"
#include "editor/system_statistics.h"
#include "editor/ui/cconfig.h"
#include "platform/clock.h"
#include "platform/message_service.h"
#include "tests/editor/test_models.h"

namespace {

using namespace vessari;

// Its UpdateTitle does nothing, so the tab's title updates cost nothing in the timing.
class NoTitle final : public MainWindowLink {
public:
    void UpdateTitle() override {}
};

class NoMessages final : public MessageService {
public:
    MsgAnswer show(const std::string&, const std::string&, MsgIcon, MsgButtons, std::optional<MsgAnswer>) override {
        return MsgAnswer::Ok;
    }
};

// Runs `work` `runs` times. The first time is kept before sorting because it holds one-off costs.
// The median is element size/2 of the sorted times: element 100 of 200.
void report(const char* name, int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const double first = times.front();  // includes the one-off warm-up of fonts and styles
    std::sort(times.begin(), times.end());
    std::printf("%-52s first %8.3f ms   median %8.3f ms   max %8.3f ms   (%d runs)\n", name, first,
                times[times.size() / 2], times.back(), runs);
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen unless the caller chose a platform, so the bench runs without a display.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    const auto full = test::fullDynamicSystem();
    report("logic: tree + list of expander 15 + statistics", 200, [&] {
        const ConfigTree tree = BuildConfigTree(*full);
        // The item index is counted back from the end of the tree; the check below requires 63
        // rows from it.
        const auto rows = BuildDeviceList(*full, tree, static_cast<int>(tree.items.size()) - 17);
        const std::string text = StatisticsText(*full);
        // Abort if the work produced the wrong result, so a broken build cannot report a fast
        // time.
        if (rows.size() != 63 || text.empty()) std::abort();
    });

    SystemClock clock;
    NoMessages messages;
    AppState state(clock, messages);
    // The test system's bytes are copied over the state's model, so the tab shows the full system.
    std::memcpy(&state.model(), full.get(), sizeof(SystemModel));
    NoTitle title;
    CConfig tab(state, title);
    tab.resize(900, 600);
    tab.show();
    // The tree widget is found by its object name "1002".
    auto* tree = tab.findChild<QTreeWidget*>("1002");
    report("tab: FillTree + select expander 15 (FillDeviceList)", 50, [&] {
        tab.FillTree();
        tree->setCurrentItem(tab.treeItemOfNode(15));  // the selection fills the list, statistics and title
        QApplication::processEvents();
    });
    std::printf("goal: a full system fills in well under 100 ms\n");
    return 0;
}
