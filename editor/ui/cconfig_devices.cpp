// The Configuration tab's child device commands: adding, deleting, the sheet, programming and reading.
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include "core/model/model_defaults.h"
#include "core/programming/cprogram_dialog.h"
#include "core/ui/cproperty_sheet.h"
#include "core/ui/program_progress_window.h"
#include "editor/child_device_editor.h"
#include "editor/child_sheet_rules.h"
#include "editor/pages/device_kind_pages.h"
#include "editor/ui/binder_page.h"
#include "editor/ui/cconfig.h"
#include "editor/ui/child_common_page.h"
#include "editor/ui/device_trigger_page.h"
#include "editor/ui/stroke_buttons_page.h"
#include "editor/ui/zefr_sheet_pages.h"

namespace vessari {
namespace {

int rowExpander(std::uint32_t data) {
    return static_cast<int>(ListItemDataBits::Expander::get(data));
}
int rowSlot(std::uint32_t data) {
    return static_cast<int>(ListItemDataBits::Slot::get(data));
}

std::string formatCaption(const char* pattern, int s, int e) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, s, e);
    return text;
}

// One showing of the sheet: the common page loaded from the record; its values on OK.
struct Showing {
    bool ok = false;
    int address = 0;
    int partition = 0;
    int c = 0;
    int u = 0;
};

// The kind's table edits the device in `context`; it is loaded before the sheet shows and stored after OK.
// A stroke list or a triggering page edits a copy of `block` that goes back into it, and the device in
// `context`, on OK. `globalMask`: the global partitions in use.
Showing showSheet(const std::string& caption, int type, int subtype, const ChildDeviceRecord& d,
                  const PageContext& context, DeviceExtBlock& block, std::uint16_t globalMask,
                  AppState& state, QWidget* parent) {
    Showing result;
    result.c = ControlPeriodValue(type, subtype, d);
    result.u = SupervisionValue(type, d.DeviceWord);
    CPropertySheet sheet(QString::fromUtf8(caption.c_str()), parent);
    auto* page = new CChildCommonPage("General", ControlPeriodItems(type, subtype), SupervisionItems(type));
    char address[8];
    std::snprintf(address, sizeof address, "%02d",
                  static_cast<int>(DeviceWordBits::Address::get(d.DeviceWord)));
    page->m_strAddress = address;
    page->m_nPartition = static_cast<int>(DeviceWordBits::Partition::get(d.DeviceWord));
    page->m_nPeriod = result.c;
    page->m_nSupervision = result.u;
    BinderPage* kind = nullptr;
    if (const PageSpec* pageSpec = DeviceKindPage(type, subtype)) {
        kind = new BinderPage("General", "kindTable", *pageSpec, context);
        page->AddKindTable(kind);
        page->setObjectName("dialog" + QString::number(DeviceKindDialog(type, subtype)));
    }
    sheet.AddPage(page);
    StrokeButtonsPage* strokes = nullptr;
    if (const auto device = DeviceStrokePage(type, subtype)) {
        strokes = new StrokeButtonsPage(*device, *context.model, context.node, d, block, *context.messages);
        sheet.AddPage(strokes);
    }
    DeviceBlockPage* trigger = NewDeviceTriggerPage(DeviceTriggerPage(type, subtype), context, block,
                                                    globalMask, kind ? &kind->binder() : nullptr);
    if (trigger) sheet.AddPage(trigger);
    std::optional<ZefRSheetPages> actuating;
    if (type == kDeviceTypeActuatingBlock) actuating.emplace(sheet, *page, context, d, block, state);
    result.ok = sheet.exec() == QDialog::Accepted;
    if (result.ok) {
        result.address = page->m_strAddress.toInt();
        result.partition = page->m_nPartition;
        result.c = page->m_nPeriod;
        result.u = page->m_nSupervision;
        if (kind) kind->binder().store();
        if (strokes) strokes->storeInto(context.model->Expanders[context.node].Devices[context.item], block);
        if (trigger) trigger->storeInto(context.model->Expanders[context.node].Devices[context.item], block);
        if (actuating) actuating->store();
    }
    return result;
}

}  // namespace

void CConfig::AddChildDevice(std::uint32_t itemData) {
    ChildDeviceEditor(m_state.model(), m_state.messages(), m_childUi).AddChildDevice(itemData);
}

void CConfig::DeleteChildDevice(std::uint32_t rowData) {
    ChildDeviceEditor(m_state.model(), m_state.messages(), m_childUi).DeleteChildDevice(rowData);
}

int CConfig::DeviceProperties(std::uint32_t itemCode, ChildDeviceRecord* record, DeviceExtBlock* block) {
    SystemModel& m = m_state.model();
    const int n = rowExpander(itemCode);
    const int slot = rowSlot(itemCode);
    if (slot != 0) {
        record = &m.Expanders[n].Devices[slot];
        block = &m.Expanders[n].ExtBlocks[DeviceBlockByteBits::ExtBlock::get(record->DeviceBlockByte)];
    }
    if (!record || !block) return 0;
    // In the add form the kind is looked up in slot 0 of the expander.
    const int type = deviceType(slot != 0 ? *record : m.Expanders[n].Devices[0]);
    const int subtype = m.DeviceSubtypes[n][slot] & 7;
    const auto caption = ChildSheetCaption(type, subtype, slot, n);
    if (!caption) return 0;

    const auto modelBefore = std::make_unique<SystemModel>(m);
    const ChildSheetSnapshot before{*record, *block};
    // The add form's record is not in the model yet: the kind's table edits it in slot 0 of a copy.
    std::unique_ptr<SystemModel> addForm;
    if (slot == 0) {
        addForm = std::make_unique<SystemModel>(m);
        addForm->Expanders[n].Devices[0] = *record;
    }
    SystemModel& pageModel = addForm ? *addForm : m;
    const PageContext context{
        .model = &pageModel, .node = n, .item = slot, .form = subtype, .messages = &m_state.messages()};
    std::uint16_t globalMask = 0;
    {
        std::lock_guard lock(m_state.monitor.mutex);
        globalMask = m_state.monitor.GlobalPartitions.withDevices;
    }
    Showing showing;
    for (;;) {
        if (addForm) addForm->Expanders[n].Devices[0] = *record;
        showing = showSheet(*caption, type, subtype, *record, context, *block, globalMask, m_state, this);
        if (addForm) *record = addForm->Expanders[n].Devices[0];
        if (showing.ok) {
            DeviceWordBits::Address::assign(record->DeviceWord,
                                            static_cast<std::uint32_t>(showing.address & 0x3F));
            DeviceWordBits::Partition::assign(record->DeviceWord,
                                              static_cast<std::uint32_t>(showing.partition));
        }
        // The rule holds after Cancel as well: stored periods that break it cannot be left standing.
        if (PeriodsAccepted(type, subtype, showing.c, showing.u)) break;
        m_state.messages().show(
            "Device supervision period should be more as minimum\ntwo periods of control signals "
            "transmitting !",
            "Error", MsgIcon::Error);
    }
    // Cancel stores nothing: the loaded periods may not even have a form of their own (a Morrit-R's stored
    // index 0 loads as its first item), so writing them back would change the record.
    if (showing.ok) StorePeriods(type, subtype, *record, showing.c, showing.u);
    MarkChildSheetChanges(m, *modelBefore, *record, *block, before, type, subtype);
    RecalcPartitionMasks(m, m_state.monitor);
    FillDeviceList();
    return showing.ok ? 1 : 0;
}

bool CConfig::runDeviceOperation(std::uint32_t rowData, int operation, const std::string& caption) {
    CProgramDialog request(m_state.programServices());
    request.m_pModel = &m_state.model();
    request.m_pRandom = &m_state.random;
    request.m_nExpander = rowExpander(rowData);
    request.m_nParam = rowSlot(rowData);
    request.m_nOperation = operation;
    request.m_strCaption = caption;
    const bool ok = RunProgramDialog(request, this) == QDialog::Accepted;
    FillDeviceList();
    return ok;
}

void CConfig::ProgramChildDevice(std::uint32_t rowData) {
    // Programming ends with Cancel also when it succeeded; the list shows the marks either way.
    runDeviceOperation(rowData, PROG_OP_PROGRAM,
                       formatCaption("Programming progress of the detector %d Ostra %d ", rowSlot(rowData),
                                     rowExpander(rowData)));
}

void CConfig::ReinitiateChildDevice(std::uint32_t rowData) {
    std::uint32_t& word =
        m_state.model().Expanders[rowExpander(rowData)].Devices[rowSlot(rowData)].DeviceWord;
    const std::uint32_t pending = DeviceWordBits::RadioPending::get(word);
    DeviceWordBits::RadioPending::assign(word, 1);
    ProgramChildDevice(rowData);
    DeviceWordBits::RadioPending::assign(word, pending);
    FillDeviceList();
}

void CConfig::ReadChildDevice(std::uint32_t rowData) {
    SystemModel& m = m_state.model();
    const auto before = std::make_unique<SystemModel>(m);
    runDeviceOperation(rowData, PROG_OP_READ,
                       formatCaption("Progress of detector properties reading %d Ostra %d", rowSlot(rowData),
                                     rowExpander(rowData)));
    if (std::memcmp(before.get(), &m, sizeof m) != 0) setSaved(m, false);
    FillDeviceList();
    DeviceProperties(rowData & (ListItemDataBits::Expander::kMask | ListItemDataBits::Slot::kMask));
}

}  // namespace vessari
