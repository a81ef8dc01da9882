// The Status tab (dialog 136): partition grids, node labels, legend and output-group buttons painted from
// the monitoring tables every 100 ms, with the partition and group commands.
#pragma once

#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <optional>

#include "core/app_state.h"
#include "core/ui/main_window_link.h"
#include "monitor/status_view.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vessari {

class CControlPage : public QWidget {
    Q_OBJECT
public:
    CControlPage(AppState& state, MainWindowLink& mainWindow, QWidget* parent = nullptr);

    // Places the groups in the page's area, then the group buttons and numbers inside their group.
    void ArrangeControls();
    // Takes a copy of the monitoring tables, works out the item under the cursor and repaints.
    void DrawStatus();
    // The timer's refresh: DrawStatus, then the bound texts and checks go to the controls.
    void OnTimer();
    // A partition command of the menus (ids 0x0B00..0x12FF); other ids do nothing here.
    void OnCommand(int id);

    AppState& state() { return m_state; }
    // What the tooltip holds now: its item (-1 none), title and text.
    int tooltipItem() const { return m_tooltipItem; }
    const QString& tooltipTitle() const { return m_tooltipTitle; }
    const QString& tooltipText() const { return m_tooltipText; }

    // Where the squares and labels are, in page coordinates (for drawing and hit testing).
    QRect localSquare(int i, int p) const;
    QRect globalSquare(int j) const;
    QRect expanderLabel(int i) const;
    QRect routerLabel(int r) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Hit {
        enum class Kind { None, Local, Global, Expander, Router } kind = Kind::None;
        int index = 0;  // expander, global partition or router
        int partition = 0;
    };
    void buildControls();
    Hit hitTest(const QPoint& pos) const;
    bool localRowVisible(int i) const;
    void updateHover();
    void showTooltip(const QPoint& globalPos);
    void writeControls();
    void paintGroupNumbers();
    void OnGroupClicked(int k, bool on);
    void OnGroupsLabelDblClk();
    void OnPartitionMenu(const QPoint& pos, const QPoint& globalPos);
    void OnLButtonDblClk(const QPoint& pos);

    AppState& m_state;
    MainWindowLink& m_mainWindow;
    QTimer m_timer;
    QGroupBox* m_global = nullptr;   // 1061
    QGroupBox* m_local = nullptr;    // 1060
    QGroupBox* m_routers = nullptr;  // 1072
    QGroupBox* m_groups = nullptr;   // 1063
    QLabel* m_hint = nullptr;        // 1096
    QLabel* m_legend = nullptr;      // 1062
    std::array<QLabel*, 8> m_legendTexts{};
    std::array<QLabel*, 8> m_valueLabels{};
    std::array<QLineEdit*, 8> m_valueBoxes{};
    QLineEdit* m_nameBox = nullptr;  // 1015
    std::array<QPushButton*, 8> m_groupButtons{};
    std::array<QLabel*, 8> m_groupNumbers{};
    QLabel* m_on = nullptr;  // 1097

    // The bound values and the copy of the tables the last drawing used.
    std::array<QString, 8> m_labels;
    std::array<QString, 8> m_values;
    QString m_name;
    std::array<bool, 8> m_groupChecks{};
    MonitorStatusCopy m_copy;
    QPoint m_cursor{-1, -1};
    int m_tooltipItem = -1;
    QString m_tooltipTitle;
    QString m_tooltipText;
    bool m_menuShown = false;  // a partition menu is open: no tooltip over it
};

// A partition command through the engine's window: item = index 0..15 (+256 local), action 3 arm, 4 disarm,
// 5 reset, 14 rearm.
void RunPartitionCommand(CControlPage& page, int item, int expander, int action);
// Switches the output groups of the mask on or off.
void RunGroupsCommand(CControlPage& page, int mask, bool on);

}  // namespace vessari
