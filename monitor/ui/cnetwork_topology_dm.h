// The network topology window (dialog 247, menu 248): the routing tree and radio links of a dynamic-routing
// system on a chart, its layouts, dragging, background picture, autosave, export and printing.
#pragma once

#include <QImage>
#include <QPointF>
#include <QTimer>
#include <QWidget>

#include <filesystem>

#include "core/app_state.h"
#include "core/ui/main_window_link.h"
#include "monitor/network_topology.h"
#include "monitor/topology_pictures.h"

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QPainter;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace vessari {

class ChartArea;
class ChartLoader;

class CNetworkTopologyDM final : public QWidget {
    Q_OBJECT
public:
    // `autosave` is the program's: its period and counters outlive the window. The chart comes from
    // `charts`.
    CNetworkTopologyDM(AppState& state, MainWindowLink& mainWindow, TopologyAutosave& autosave,
                       ChartLoader& charts, QWidget* parent = nullptr);
    ~CNetworkTopologyDM() override;

    // Timer 6's tick; other ids are ignored.
    void OnTimer(int id);
    void DrawChart();
    void OnUpdate();
    void OnCommand(int id);

    // Where "Print" prints; without one the program's printer is used.
    void setPrinter(QPrinter* printer) { m_printer = printer; }
    // The viewport pixel of a node's point; (-1, -1) when it is not drawn.
    QPoint nodePixel(int node) const;
    const NodeTree& tree() const { return m_tree; }
    const TopologyOptions& options() const { return m_options; }
    // The picture under the arbitrary layout; null when none is shown.
    const QImage& backgroundPicture() const;
    ChartArea* chart() const { return m_chart; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls(ChartLoader& charts);
    void buildMenu();
    void readControls();
    void writeControls();
    void copyTables();
    void buildTree();
    void fillNodeFilter();
    void setAxes();
    void loadBackground();
    void enableEvaluation();
    void updateMenu();
    void updateAutosaveChecks();
    void paintLines(QPainter& painter);
    void paintLabels(QPainter& painter);
    QPointF scenePoint(int node) const;
    QPointF valueAt(const QPoint& viewportPixel) const;

    void OnLayout();
    void OnRandomGraph();
    void OnAutosavePeriod(int seconds);
    void OnSaveImage();
    void OnPrint();
    void OnDownloadBackground();
    void OnShowBackground();
    void OnDispose(int layout);
    void saveAutosavePicture(const std::string& name);
    bool mousePress(const QPoint& pixel, Qt::MouseButton button);
    void mouseMove(const QPoint& pixel);
    void mouseRelease(const QPoint& pixel, Qt::MouseButton button);
    void moveDraggedNode(const QPoint& pixel);
    QImage renderChart();

    AppState& m_state;
    MainWindowLink& m_mainWindow;
    TopologyAutosave& m_autosave;
    TopologyOptions m_options;
    TopologyTables m_tables;
    NodeTree m_tree;
    int m_filterNode = -1;
    int m_draggedNode = -1;
    QTimer m_timer;  // timer 6
    QPrinter* m_printer = nullptr;

    QWidget* m_client = nullptr;
    ChartArea* m_chart = nullptr;         // 1112; its series 0 holds the nodes
    QRadioButton* m_linear = nullptr;     // 1007
    QRadioButton* m_radial = nullptr;     // 1008
    QRadioButton* m_arbitrary = nullptr;  // 1037
    QCheckBox* m_mainTree = nullptr;      // 1014
    QCheckBox* m_complete = nullptr;      // 1013
    QComboBox* m_filter = nullptr;        // 1022
    QCheckBox* m_perfect = nullptr;       // 1020
    QCheckBox* m_good = nullptr;          // 1021
    QCheckBox* m_satisfactory = nullptr;  // 1023
    QCheckBox* m_numbers = nullptr;       // 1015
    QCheckBox* m_text = nullptr;          // 1018
    QCheckBox* m_expanders = nullptr;     // 1016
    QCheckBox* m_routers = nullptr;       // 1017
    QCheckBox* m_auto = nullptr;          // 1025
    QPushButton* m_update = nullptr;      // 1010
    QPushButton* m_random = nullptr;      // 1011
    QMenu* m_arbitraryMenu = nullptr;
    QAction* m_showBackground = nullptr;  // 32816
};

}  // namespace vessari
