// The two looks every window test of this folder takes at each page of a shown window: its layout (at its
// opening and its minimum size) and its keys (Tab and Shift+Tab out of each table and list).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <string>
#include <vector>

#include "tests/support/keyboard_checks.h"
#include "tests/support/layout_checks.h"

namespace vessari::test {

enum class Check { Layout, Keys };

inline const auto kBothChecks = ::testing::Values(Check::Layout, Check::Keys);

inline std::string CheckName(const ::testing::TestParamInfo<Check>& info) {
    return info.param == Check::Layout ? "LayoutWhole" : "TabLeavesEveryList";
}

inline std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// The window as it is now; each fault line starts with `where`. The lists named in `wholeCells` show every
// cell text whole.
inline void CheckPage(QWidget* window, Check check, const std::string& where,
                      std::vector<std::string>& faults, const std::vector<std::string>& wholeCells = {}) {
    const std::vector<std::string> found =
        check == Check::Layout ? LayoutFaultsAtBothSizes(window, wholeCells) : KeyboardTrapFaults(window);
    for (const std::string& f : found) faults.push_back(where + ": " + f);
}

// Each page of a window as a person brings it forward (a click on its tab), looked at as `check` says.
inline void CheckEveryPage(QWidget* window, Check check, std::vector<std::string>& faults,
                           const std::vector<std::string>& wholeCells = {}) {
    auto* tabs = window->findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly);
    const int pages = tabs ? tabs->count() : 1;
    for (int i = 0; i < pages; ++i) {
        if (tabs) {
            if (!tabs->isTabVisible(i)) continue;
            QTabBar* bar = tabs->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            QApplication::processEvents();
            EXPECT_EQ(tabs->currentIndex(), i) << window->windowTitle().toStdString();
        }
        const std::string where = window->windowTitle().toStdString() +
                                  (tabs ? " / " + tabs->tabText(i).toStdString() : std::string());
        CheckPage(window, check, where, faults, wholeCells);
    }
}

inline void CheckShown(QWidget* window, Check check, std::vector<std::string>& faults,
                       const std::vector<std::string>& wholeCells = {}) {
    window->show();
    QApplication::processEvents();
    CheckEveryPage(window, check, faults, wholeCells);
    window->hide();
}

}  // namespace vessari::test
