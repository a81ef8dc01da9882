// A Configuration tab over an empty model with one system device placed, and the device's sheet opened
// through the tab's command with a script run on it.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "editor/system_device_slots.h"
#include "editor/ui/cconfig.h"
#include "platform/virtual_clock.h"
#include "tests/core/ui/null_main_window.h"
#include "tests/editor/dialog_script.h"
#include "tests/editor/test_models.h"
#include "tests/support/scripted_messages.h"

namespace vessari::test {

class SystemDeviceSheetFixture : public ::testing::Test {
protected:
    SystemDeviceSheetFixture() { std::memcpy(&state.model(), emptyModel().get(), sizeof(SystemModel)); }

    // A new device of this kind in slot s, then the tab.
    void addDevice(int s, std::uint8_t slotByte) {
        ASSERT_TRUE(PlaceSystemDevice(model(), s, slotByte));
        setSaved(model(), true);
        tab = std::make_unique<CConfig>(state, mainWindow);
        tab->show();
    }

    // The sheet of slot s through the tab's command, with `steps` run on its page.
    void sheet(int s, const std::function<void(QDialog*)>& steps, bool ok = true) {
        DialogScript script;
        script.then([&](QDialog* d) {
            steps(d);
            if (ok) {
                d->accept();
            } else {
                d->reject();
            }
        });
        tab->SystemDeviceProperties(kTreeSystemDevicesData | static_cast<std::uint32_t>(s + 1));
    }

    std::vector<std::uint8_t> block(int k, int from, int count) {
        const std::uint8_t* b = model().SystemDeviceBlocks[k];
        return std::vector<std::uint8_t>(b + from, b + from + count);
    }

    SystemModel& model() { return state.model(); }

    VirtualClock clock;
    ScriptedMessages messages;
    AppState state{clock, messages};
    NullMainWindow mainWindow;
    std::unique_ptr<CConfig> tab;
};

}  // namespace vessari::test
