// The Configuration tab shown on the offscreen platform with the central node selected, to open child device
// sheets through the device list as a person would.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <cstdint>
#include <memory>

#include "editor/ui/cconfig.h"
#include "platform/virtual_clock.h"
#include "tests/core/ui/null_main_window.h"
#include "tests/editor/find_child.h"
#include "tests/editor/test_models.h"
#include "tests/support/person_input.h"
#include "tests/support/scripted_messages.h"

namespace vessari::test {

// Picks an entry from a drop list as a person would: the list's item at `index`.
inline void pick(QWidget* page, const char* id, int index) {
    choose(child<QComboBox>(page, id), index);
}

class ChildSheetFixture : public ::testing::Test {
protected:
    ChildSheetFixture() {
        state.newSystem();
        setDynamic(model(), false);
        addExpander(model(), 0, 0);
        SystemFlagsBits::DynamicRouting::assign(model().SystemFlags, 0);
    }

    void show() {
        tab = std::make_unique<CConfig>(state, mainWindow);
        tab->resize(900, 600);
        tab->show();
        tree = tab->findChild<QTreeWidget*>("1002");
        list = tab->findChild<QTableWidget*>("1005");
        tab->FillTree();
        clickItem(tree, tree->topLevelItem(0)->child(0));
    }

    int rowOf(int slot) {
        for (int r = 0; r < list->rowCount(); ++r) {
            const auto data = list->item(r, 0)->data(CConfig::kItemDataRole).toUInt();
            if (ListItemDataBits::Slot::get(data) == static_cast<std::uint32_t>(slot)) return r;
        }
        return -1;
    }

    void openSheet(int slot) {
        const int row = rowOf(slot);
        ASSERT_GE(row, 0);
        doubleClickCell(list, row);
    }

    SystemModel& model() { return state.model(); }
    ChildDeviceRecord& device(int slot) { return model().Expanders[0].Devices[slot]; }

    VirtualClock clock;
    ScriptedMessages messages;
    AppState state{clock, messages};
    NullMainWindow mainWindow;
    std::unique_ptr<CConfig> tab;
    QTreeWidget* tree = nullptr;
    QTableWidget* list = nullptr;
};

}  // namespace vessari::test
