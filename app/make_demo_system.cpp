// Build-time tool: writes "DemoSystem.sts", the system that `vessari-sim --demo` belongs to, into the
// directory given as its first argument: a central node with fire and security detectors in two partitions,
// made through the editor's own commands and saved by Talvoro's own file writer.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/files/settings_file.h"
#include "core/files/system_files.h"
#include "editor/child_device_editor.h"
#include "editor/config_tree.h"
#include "editor/node_editor.h"
#include "platform/clock.h"
#include "sim/demo_activity.h"
#include "sim/expander_sim.h"

namespace vessari {
namespace {

// Nobody answers the tool's questions: a message means the system could not be made.
class ToolMessages final : public MessageService {
public:
    MsgAnswer show(const std::string& text, const std::string& caption, MsgIcon, MsgButtons,
                   std::optional<MsgAnswer>) override {
        std::fprintf(stderr, "make-demo-system: %s: %s\n", caption.c_str(), text.c_str());
        failed = true;
        return MsgAnswer::Cancel;
    }
    bool failed = false;
};

// The choices a person makes in the add dialogs: a TMEK central node, confirmed with its defaults.
class CentralNodeChoice final : public NodeEditorUi {
public:
    std::optional<NodeKindChoice> ChooseKind(std::span<const NodeKindEntry>, bool) override {
        return NodeKindChoice{0, 1};  // "CN TMEK (Fire and security wireless expander)"
    }
    bool ExpanderProperties(std::uint32_t) override { return true; }
    bool RouterProperties(std::uint32_t) override { return true; }
    void ShowTree(std::uint32_t) override {}
    void ShowTreeAndList() override {}
    bool RunClearing(int, const std::string&) override { return false; }
};

struct DemoDevice {
    int code;
    int subtype;
    int partition;  // 1-based, as the device sheet shows it
};

// Fire detectors at the first addresses (the analog values are read for 1-32) in partition 2, where the
// demonstration's fire alarms fall; security detectors in partition 1, where its arming and alarms fall.
constexpr DemoDevice kDevices[] = {
    {2, 2, 2},  // Pelmis-KR (Smoke)
    {2, 1, 2},  // Pelmis-KHR (Optoheat Multi-sensor)
    {1, 0, 1},  // Tamrel-R (Infrared)
    {3, 0, 1},  // TUMX (Reed switch/Universal)
};

class DeviceChoice final : public ChildDeviceEditorUi {
public:
    explicit DeviceChoice(const DemoDevice& device) : m_device(device) {}
    std::optional<ChildKindChoice> ChooseChildKind(const std::array<AddDeviceCategory, 4>&) override {
        return ChildKindChoice{m_device.code, m_device.subtype, 1};
    }
    // The device sheet's one change: the partition.
    bool NewDeviceProperties(int, ChildDeviceRecord& record, DeviceExtBlock&) override {
        DeviceWordBits::Partition::assign(record.DeviceWord,
                                          static_cast<std::uint32_t>(m_device.partition - 1));
        return true;
    }
    bool RunDeviceRemoval(int, int) override { return false; }
    void ShowTree(std::uint32_t) override {}
    void ShowList() override {}

private:
    const DemoDevice& m_device;
};

}  // namespace
}  // namespace vessari

int main(int argc, char** argv) {
    using namespace vessari;
    if (argc != 3) {
        std::fputs("usage: make-demo-system OUTPUT-DIRECTORY SCRATCH-DIRECTORY\n", stderr);
        return 2;
    }
    ToolMessages messages;
    AppState state(systemClock(), messages);
    ResetProgramSettings(state.settings);
    state.random.Init(1);  // the same file from every build
    state.newSystem();
    SystemModel& m = state.model();

    CentralNodeChoice nodeUi;
    NodeEditor(m, state.random, state.settings.Flags, messages, nodeUi).AddCentralNode();
    const std::uint32_t cnData = TreeItemDataBits::Address::set(0, dynamicAddress(0));
    for (const auto& device : kDevices) {
        DeviceChoice deviceUi(device);
        ChildDeviceEditor(m, messages, deviceUi).AddChildDevice(cnData);
    }
    // The central node as programming and reading back leave it: the system code and the identity of the
    // simulated expander.
    m.SystemCode = static_cast<std::uint8_t>(sim::kDemoSystemCode >> 8);
    m.SystemCodeLow = static_cast<std::uint8_t>(sim::kDemoSystemCode & 0xFF);
    m.ExpanderIdentity[0] = sim::kSimIdentity;

    // Saving records the file as the last system in a settings file of the build's own.
    SettingsFile settings(state.settings, messages);
    settings.setDirectory(argv[2]);
    const std::string path = (std::filesystem::path(argv[1]) / "DemoSystem.sts").string();
    if (SystemFiles(state, settings).savePath(path) != 0 || messages.failed) return 1;
    return 0;
}
