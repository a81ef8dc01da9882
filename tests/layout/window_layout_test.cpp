// Every sheet, page and dialog of the editor and the monitoring tabs shown offscreen, each looked at twice:
// its layout at its opening size and at its minimum size (no two visible controls overlap, each lies inside
// its window, none is squeezed, every column title whole at the opening size), and its keys (Tab and
// Shift+Tab leave each of its tables and lists and reach its buttons).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/files/program_settings.h"
#include "core/model/model_defaults.h"
#include "editor/child_device_rules.h"
#include "editor/child_sheet_rules.h"
#include "editor/config_tree.h"
#include "editor/device_catalogue.h"
#include "editor/node_kinds.h"
#include "editor/pages/lumeri_2k_page.h"
#include "editor/pages/user_page.h"
#include "editor/system_device_slots.h"
#include "editor/ui/caction.h"
#include "editor/ui/cadd_device.h"
#include "editor/ui/cadd_device_new.h"
#include "editor/ui/cadd_touch_memory.h"
#include "editor/ui/cconfig.h"
#include "editor/ui/ccustom_comments.h"
#include "editor/ui/cgsm_phone.h"
#include "editor/ui/cgsm_phone_control.h"
#include "editor/ui/clum255_address.h"
#include "editor/ui/clum2_partition.h"
#include "editor/ui/cmulty_query.h"
#include "editor/ui/config_images.h"
#include "editor/ui/cpassword_dlg.h"
#include "editor/ui/crelay.h"
#include "editor/ui/crouting_type.h"
#include "editor/ui/cuser.h"
#include "monitor/ui/ccontrol_page.h"
#include "monitor/ui/cevent_filter.h"
#include "monitor/ui/cnet_page.h"
#include "monitor/ui/cnetwork_topology_dm.h"
#include "monitor/ui/cpartition_state.h"
#include "monitor/ui/crssi_history.h"
#include "platform/program_dir.h"
#include "platform/qt/chart_loader.h"
#include "platform/virtual_clock.h"
#include "tests/core/ui/null_main_window.h"
#include "tests/editor/dialog_script.h"
#include "tests/editor/test_models.h"
#include "tests/layout/window_checks.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

using test::Check;

// This is the slot byte that the system-device loop below treats as the GSM communicator, to which
// it gives one telephone number.
constexpr std::uint8_t kGsmSlotByte = 0x4C;
using test::joined;

// Each test starts from a new system with reset program settings. `clock` and `messages` are
// declared before `state`, which is constructed from them.
class EveryWindow : public ::testing::TestWithParam<Check> {
protected:
    EveryWindow() {
        state.newSystem();
        ResetProgramSettings(state.settings);
    }

    // Each call builds a new CConfig and destroys the previous one. Calling it after the model has
    // changed makes the tree it fills reflect that change.
    void openTab() {
        tab = std::make_unique<CConfig>(state, mainWindow);
        tab->resize(900, 600);
        tab->show();
        tab->FillTree();
    }

    // Runs `open`, which shows one modal window; every page of it is checked, then it is cancelled.
    void checkModal(const std::function<void()>& open, const std::string& what) {
        // The script's callback runs while the modal window is shown. Rejecting it lets `open()`
        // return. Exactly one shown window is expected; zero means `open` showed nothing.
        test::DialogScript script;
        script.then([this](QDialog* d) {
            checkEveryPage(d, faults);
            d->reject();
        });
        open();
        EXPECT_EQ(script.shown().size(), 1u) << what;
    }

    SystemModel& model() { return state.model(); }
    void checkEveryPage(QWidget* window, std::vector<std::string>& found) {
        test::CheckEveryPage(window, GetParam(), found);
    }
    void checkShown(QWidget* window, std::vector<std::string>& found,
                    const std::vector<std::string>& wholeCells = {}) {
        test::CheckShown(window, GetParam(), found, wholeCells);
    }

    VirtualClock clock;
    test::ScriptedMessages messages;
    AppState state{clock, messages};
    test::NullMainWindow mainWindow;
    std::unique_ptr<CConfig> tab;
    std::vector<std::string> faults;
};

// Tries all 32 types × 8 subtypes on device 1 of expander 0. Only combinations for which
// ChildSheetCaption gives a caption open a sheet.
TEST_P(EveryWindow, EveryChildDeviceSheet) {
    openTab();
    int sheets = 0;
    for (int type = 0; type < 32; ++type) {
        for (int subtype = 0; subtype < 8; ++subtype) {
            if (!ChildSheetCaption(type, subtype, 1, 0)) continue;
            // The record is reinitialised on every pass, so fields set for an earlier type do not
            // reach the next sheet.
            InitChildDeviceRecord(model(), 0, 1);
            auto& d = model().Expanders[0].Devices[1];
            DeviceWordBits::Present::assign(d.DeviceWord, 1);
            DeviceWordBits::Type::assign(d.DeviceWord, static_cast<std::uint32_t>(type));
            model().DeviceSubtypes[0][1] = static_cast<std::uint8_t>(subtype);
            checkModal([&] { tab->DeviceProperties(1); },
                       "type " + std::to_string(type) + " subtype " + std::to_string(subtype));
            ++sheets;
        }
    }
    // This guards against the loop checking almost nothing, for example if captions stopped being
    // found.
    EXPECT_GT(sheets, 40);
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

TEST_P(EveryWindow, EverySystemDeviceSheetAndItsAdditionalDialog) {
    for (const SystemDeviceKind& kind : SystemDeviceKinds()) {
        if (SystemDeviceBits::Type::get(kind.slotByte) != 12) continue;  // a keypad has no sheet
        // An empty model is copied over the whole model on each pass, so each kind is placed on
        // its own in slot 0.
        std::memcpy(&model(), test::emptyModel().get(), sizeof(SystemModel));
        ASSERT_TRUE(PlaceSystemDevice(model(), 0, kind.slotByte));
        // A GSM communicator with one telephone (a number in byte 64 + 9), so that its table has a row to
        // be in.
        const int firstBlock = model().SystemDevices[0].BlockByte & 0x1F;
        // The block index is the low five bits of BlockByte. For example, a BlockByte of 0x23
        // gives block 3, so the telephone goes into block 4 at byte 9.
        if (kind.slotByte == kGsmSlotByte) model().SystemDeviceBlocks[firstBlock + 1][9] = 0x01;
        // The tab is rebuilt after the model has changed, so its tree includes the device just
        // placed.
        openTab();
        test::DialogScript script;
        // The inner script is registered before its button is clicked, so it is ready when the
        // nested modal window shows. The outer dialog is rejected only after the inner one has
        // closed.
        script.then([this](QDialog* d) {
            checkEveryPage(d, faults);
            // The "Additionally" dialog of a page that has one, opened by its button.
            auto* more = d->findChild<QPushButton*>("1010");
            // The same id may belong to a different button on other pages. The dialog is opened
            // only when the button is visible and carries the text "Additionally".
            if (more && more->isVisible() && more->text() == "Additionally") {
                test::DialogScript inner;
                inner.then([this](QDialog* extra) {
                    checkEveryPage(extra, faults);
                    extra->reject();
                });
                QTest::mouseClick(more, Qt::LeftButton);
            }
            d->reject();
        });
        tab->SystemDeviceProperties(kTreeSystemDevicesData | 1u);
    }
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

TEST_P(EveryWindow, NodeSheetsAndTheSystemSheet) {
    test::setDynamic(model(), false);
    // The central node of each kind: its expander sheet and the system sheet with its signal-line page.
    for (const NodeKindEntry& kind : CentralNodeKinds()) {
        // Each kind is applied to expander 0 and marked present before the tab is rebuilt, so both
        // sheets open for that kind.
        ApplyNodeKind(model(), 0, kind);
        ExpanderHeaderBits::Present::assign(model().Expanders[0].ExpanderHeader, 1);
        openTab();
        checkModal([&] { tab->ExpanderProperties(0); }, kind.text);
        checkModal([&] { tab->SystemProperties(); }, kind.text);
    }
    // The router part runs with the dynamic setting switched on. It gets its own rebuilt tab.
    test::setDynamic(model(), true);
    test::addRouter(model(), 1);
    openTab();
    checkModal([&] { tab->RouterProperties(dynamicAddress(kExpanderCount + 1)); }, "router");
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

// These windows are built non-modal and kept alive in `dialogs`, then each is shown, checked and
// hidden in turn. The catalogue is checked at once, with its four lists required to show every
// cell whole.
TEST_P(EveryWindow, EditorDialogs) {
    test::setDynamic(model(), false);
    SystemModel& m = model();
    ExpanderHeaderBits::Present::assign(m.Expanders[0].ExpanderHeader, 1);
    std::vector<std::unique_ptr<QWidget>> dialogs;
    dialogs.push_back(std::make_unique<CAction>(m, "Button 1", Stroke{}, 0, 0));
    dialogs.push_back(std::make_unique<CAddDevice>(ExpanderKinds(), std::vector<QIcon>{}, true, messages));
    dialogs.push_back(
        std::make_unique<CAddDevice>(CentralNodeKinds(), std::vector<QIcon>{}, false, messages));
    // Every kind's name whole in the catalogue's four lists.
    CAddDeviceNew catalogue(AddDeviceCategories(m, 0), BuildConfigImages(), messages);
    checkShown(&catalogue, faults, {"1005", "1006", "1007", "1008"});
    dialogs.push_back(std::make_unique<CAddTouchMemory>(0, 1, TouchMemoryKey{}, true, messages));
    dialogs.push_back(std::make_unique<CCustomComments>(messages));
    GsmPhoneRecords records;
    records.fill(DefaultGsmPhoneRecord());
    // Record 0 has no number, so this instance shows the dialog in its state without a number. The
    // next instance uses record 1, after a number has been written into it.
    dialogs.push_back(std::make_unique<CGSMPhone>(m, records, 0, "name", std::uint16_t{0xFFFF}, messages));
    // With a number, which enables the rest of the dialog.
    records[1][9] = 0x12;
    dialogs.push_back(std::make_unique<CGSMPhone>(m, records, 1, "name", std::uint16_t{0x0001}, messages));
    GsmPhoneRecord record = DefaultGsmPhoneRecord();
    dialogs.push_back(std::make_unique<CGSMPhoneControl>(m, record, "123"));
    dialogs.push_back(std::make_unique<CLum255Address>(m, 0, messages));
    dialogs.push_back(std::make_unique<CLum2Partition>(1, Lumeri2KChoice{}));
    auto query = std::make_unique<CMultyQuery>();
    query->m_strQuestion = "Delete the log?";
    dialogs.push_back(std::move(query));
    dialogs.push_back(std::make_unique<CPasswordDlg>(m, 0, messages));
    dialogs.push_back(std::make_unique<CRelay>(m, 0, 0, 0, messages));
    dialogs.push_back(std::make_unique<CRoutingType>(0, messages));
    dialogs.push_back(std::make_unique<CUser>(UserValues{"1", "", "", 1, "user"}, messages));
    for (auto& d : dialogs) checkShown(d.get(), faults);
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

// Monitoring windows are built directly. The filter is initialised first so its controls are
// filled. The control page is shown because it is the parent of both partition-state windows,
// global and not.
TEST_P(EveryWindow, MonitoringDialogs) {
    CEventFilter filter(state.settings, messages);
    filter.OnInitDialog();
    checkShown(&filter, faults);
    CControlPage page(state, mainWindow);
    page.resize(900, 600);
    page.show();
    for (bool global : {false, true}) {
        CPartitionState window(page, global, 1, 0, 0, &page);
        checkShown(&window, faults);
    }
    ChartLoader charts(executableDirectory(), [](const std::string&) {});
    CRSSIHistory history(state, charts, 0, 0, 1);
    checkShown(&history, faults);
    // The topology window, opened by its button on the Link quality tab.
    CNetPage net(state, mainWindow, executableDirectory());
    net.resize(900, 600);
    net.show();
    // FindDirectChildrenOnly limits the search to the page's own button 1010, not any deeper
    // widget with the same id.
    QTest::mouseClick(net.findChild<QAbstractButton*>("1010", Qt::FindDirectChildrenOnly), Qt::LeftButton);
    // The test stops here if no topology window opened, so the next lines never use a null
    // pointer.
    ASSERT_NE(net.topologyWindow(), nullptr);
    checkShown(net.topologyWindow(), faults);
    net.topologyWindow()->close();
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

INSTANTIATE_TEST_SUITE_P(Talvoro, EveryWindow, test::kBothChecks, test::CheckName);

}  // namespace
}  // namespace vessari
