// The network topology window offscreen, opened from the Link quality tab: options kept on close, dragging
// into the model, the layout commands, autosave, saving, printing and the background picture.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrinter>
#include <QTest>

#include <fstream>
#include <iterator>

#include "core/files/program_settings.h"
#include "monitor/ui/cnet_page.h"
#include "monitor/ui/cnetwork_topology_dm.h"
#include "platform/program_dir.h"
#include "platform/qt/chart_area.h"
#include "platform/virtual_clock.h"
#include "tests/editor/dialog_script.h"
#include "tests/support/file_contents.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/person_input.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_dir.h"

namespace vessari {
namespace {

namespace fs = std::filesystem;

// Stands in for the main window and counts its calls, so tests can check how often a model change
// asked for a new title and how often closing the topology window asked for the settings to be
// saved.
class TitleCountingWindow final : public MainWindowLink {
public:
    void UpdateTitle() override { ++titles; }
    void SaveSettingsFile() override { ++saved; }
    int titles = 0;
    int saved = 0;
};

// Counts matches of `what`, overlapping ones included, because each search restarts one character
// after the last match: count("aaa", "aa") is 2. An empty `what` is not meant to be passed.
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Types a file name into the file dialog as a person does and presses Enter.
test::DialogScript::Step typeFileName(const fs::path& file) {
    // The step runs with the file dialog already open and types the whole path, so the dialog's
    // current folder does not matter.
    return [file](QDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        // Enter reaches the dialog's default button only in the active window.
        QApplication::setActiveWindow(dialog);
        name->setFocus();
        QTest::keyClicks(name, QString::fromStdString(file.string()));
        QTest::keyClick(name, Qt::Key_Return);
        // A dialog still shown after Enter did not accept the name; it is rejected so the test can
        // go on and report the failure.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the file dialog did not take " << file;
            dialog->reject();
        }
    };
}

class TopologyWindow : public ::testing::Test {
protected:
    // Every test starts from a new system with default settings and the temporary folder as the
    // program folder, which is where the autosave, background and image files go.
    TopologyWindow() {
        state.newSystem();
        ResetProgramSettings(state.settings);
        state.programDir = dir.dir();
        SystemModel& m = state.model();
        // The background copy is named after this code in lower-case hex, as Image_2b.
        m.SystemCode = 0x2B;
        // The central node with expanders 1 and 2 below it and router 1 below expander 1.
        const std::pair<int, double> positions[] = {{0, -50}, {1, 0}, {2, 50}, {17, 80}};
        // Node 0 sits at height 0 and the others at 40. Node 17 is the node the tests read back
        // through RouterPosX[1] and RouterPosY[1].
        for (auto [node, x] : positions) SetNodePosition(m, node, x, node == 0 ? 0 : 40);
        // Marked saved so the tests can see which actions mark the model changed.
        setSaved(m, true);
        {
            std::lock_guard lock(state.monitor.mutex);
            // 0xFF in the parent table means "no parent": a node set to it drops out of the tree.
            // Only nodes 1, 2 and 17 get a parent here.
            std::fill(std::begin(state.monitor.RoutingParents), std::end(state.monitor.RoutingParents), 0xFF);
            state.monitor.RoutingParents[1] = 0;
            state.monitor.RoutingParents[2] = 0;
            state.monitor.RoutingParents[17] = 1;
            state.monitor.ExpanderPartitions[1].status = kPartitionStatusLinkPresent;
            state.monitor.ExpanderPartitions[2].status = kPartitionStatusLinkPresent;
            state.monitor.RouterStatusWords[2] = 1u << 1;
            // 0 and 1 rate their link "5" both ways; 0 and 2 report none.
            state.monitor.NodeBlocks[0][0] = 1 << 2;
            state.monitor.NodeBlocks[1][0] = 1;
        }
        page = std::make_unique<CNetPage>(state, mainWindow, executableDirectory());
        page->resize(900, 600);
        // Shown so that the page's buttons and the window opened from it can report themselves
        // visible.
        page->show();
    }

    CNetworkTopologyDM* open() {
        // Direct children only: the topology window is a child of the page and has its own "1010"
        // ("Update") button, which a recursive search could find first.
        auto* button = page->findChild<QAbstractButton*>("1010", Qt::FindDirectChildrenOnly);
        EXPECT_TRUE(button->isVisible());
        test::clickButton(button);
        // The page keeps at most one window, so a second open returns the same pointer until it is
        // closed.
        CNetworkTopologyDM* window = page->topologyWindow();
        EXPECT_NE(window, nullptr);
        return window;
    }
    // Finds a window control by object name, as a button unless another widget type is given.
    template <class T = QAbstractButton>
    T* control(CNetworkTopologyDM* window, const char* id) {
        auto* found = window->findChild<T*>(id);
        EXPECT_NE(found, nullptr) << id;
        return found;
    }
    // Menu commands are actions named "cmd" plus their numeric id.
    QAction* command(CNetworkTopologyDM* window, int id) {
        auto* action = window->findChild<QAction*>(QString("cmd%1").arg(id));
        EXPECT_NE(action, nullptr) << id;
        return action;
    }
    // Counts the page's shown topology windows, so a second open that made a new window would show
    // up as 2.
    int visibleWindows() const {
        int n = 0;
        for (QWidget* w : page->findChildren<QWidget*>("dialog247")) n += w->isVisible() ? 1 : 0;
        return n;
    }
    // Press and release carry the left button and a move carries none, as Qt reports them; the
    // held buttons are left for press and move and none after release. The event goes straight to
    // the chart's canvas, in canvas coordinates.
    void mouse(CNetworkTopologyDM* window, QEvent::Type type, QPoint at) {
        QWidget* viewport = window->chart()->canvas();
        ASSERT_NE(viewport, nullptr);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, viewport->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    // Exactly one move, halfway along, so the window sees one move and one release for each drag.
    void drag(CNetworkTopologyDM* window, QPoint from, QPoint to) {
        mouse(window, QEvent::MouseButtonPress, from);
        mouse(window, QEvent::MouseMove, (from + to) / 2);
        mouse(window, QEvent::MouseButtonRelease, to);
    }

    test::TempDir dir;
    VirtualClock clock;
    test::ScriptedMessages messages;
    AppState state{clock, messages};
    TitleCountingWindow mainWindow;
    std::unique_ptr<CNetPage> page;
};

TEST_F(TopologyWindow, ShowTopologyOpensOneWindowAndItsOptionsAreWrittenOnClose) {
    CNetworkTopologyDM* window = open();
    EXPECT_EQ(window->windowTitle(), "Wireless system network topology");
    EXPECT_TRUE(window->isVisible());
    // 229: main tree, perfect links, expanders, routers, node numbers, linear.
    for (const char* id : {"1014", "1020", "1016", "1017", "1015", "1007", "1025"})
        EXPECT_TRUE(control(window, id)->isChecked()) << id;
    for (const char* id : {"1013", "1021", "1023", "1018", "1008", "1037"})
        EXPECT_FALSE(control(window, id)->isChecked()) << id;
    EXPECT_FALSE(control(window, "1020")->isEnabled());  // until "Complete graph"
    EXPECT_FALSE(control(window, "1011")->isVisible());
    // Layers count from 0 at the central node: node 0 is layer 0, nodes 1 and 2 are layer 1 and
    // node 17, under node 1, is layer 2, which makes three.
    EXPECT_EQ(window->tree().layerCount, 3);

    // Opening again while the window is shown reuses it.
    open();
    EXPECT_EQ(page->topologyWindow(), window);
    EXPECT_EQ(visibleWindows(), 1);

    test::clickButton(control(window, "1013"));
    EXPECT_TRUE(control(window, "1020")->isEnabled());
    test::clickButton(control(window, "1008"));
    // Escape closes the window, which stores the options and asks once for the settings to be
    // saved.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(visibleWindows(), 0);
    // The default 229 with one more bit for each of the two clicks.
    EXPECT_EQ(state.settings.TopologyOptions, 229u | 2u | 1u << 9);
    EXPECT_EQ(mainWindow.saved, 1);

    // A closed window is not reused; the new one reads its options back from the settings, so the
    // radial layout stays chosen.
    CNetworkTopologyDM* again = open();
    EXPECT_NE(again, window);
    EXPECT_TRUE(control(again, "1008")->isChecked());
    // "Exit" closes the window the same way, saving once more, with the options unchanged.
    command(again, 32821)->trigger();  // "Exit"
    EXPECT_EQ(mainWindow.saved, 2);
    EXPECT_EQ(state.settings.TopologyOptions, 229u | 2u | 1u << 9);
}

TEST_F(TopologyWindow, AutoRefreshFollowsTheParentTableAndUpdateCopiesItWhenOff) {
    CNetworkTopologyDM* window = open();
    auto* filter = control<QComboBox>(window, "1022");
    auto items = [filter] {
        QStringList texts;
        for (int i = 0; i < filter->count(); ++i) texts << filter->itemText(i);
        return texts.join(",");
    };
    // "All" and then one entry for each node in the tree.
    EXPECT_EQ(items(), "All,0,1,2,m1");
    // The monitor tables are written under their mutex, as the fixture does.
    auto setParent = [this](int node, int parent) {
        std::lock_guard lock(state.monitor.mutex);
        state.monitor.RoutingParents[node] = static_cast<std::uint8_t>(parent);
    };
    setParent(2, 0xFF);
    // The tests drive the two-second refresh by calling OnTimer with id 6 directly; with auto
    // refresh on, each such tick reads the parent table again.
    window->OnTimer(6);
    EXPECT_FALSE(window->tree().nodes[2].inTree);
    EXPECT_EQ(items(), "All,0,1,m1");

    test::clickButton(control(window, "1025"));  // "Auto (2 s)" off
    setParent(2, 17);
    // With auto refresh off the tick leaves the tree as it was.
    window->OnTimer(6);
    EXPECT_FALSE(window->tree().nodes[2].inTree);
    test::clickButton(control(window, "1010"));  // "Update"
    // Node 2 now hangs under node 17 at layer 2, so it lands one layer further, at 3.
    EXPECT_EQ(window->tree().nodes[2].layer, 3);
    EXPECT_EQ(items(), "All,0,1,2,m1");
}

TEST_F(TopologyWindow, NumbersAndTextInformationChangeThePicture) {
    CNetworkTopologyDM* window = open();
    QWidget* view = control<QWidget>(window, "1112");
    const QImage plain = view->grab().toImage();
    test::clickButton(control(window, "1018"));  // "Text. information"
    const QImage texts = view->grab().toImage();
    EXPECT_NE(texts, plain);
    test::clickButton(control(window, "1018"));
    // Switching the text back gives the same pixels, so the option leaves nothing behind.
    EXPECT_EQ(view->grab().toImage(), plain);
    test::clickButton(control(window, "1015"));  // "Nodes numbers" off
    EXPECT_NE(view->grab().toImage(), plain);
    EXPECT_FALSE(window->options().numbers);
}

TEST_F(TopologyWindow, DraggingMovesANodeOnlyInTheArbitraryLayout) {
    CNetworkTopologyDM* window = open();
    const SystemModel before = state.model();
    // Linear and radial: the press finds no node to drag.
    for (const char* layout : {"1007", "1008"}) {
        test::clickButton(control(window, layout));
        drag(window, window->nodePixel(1), window->nodePixel(2) + QPoint(0, 30));
    }
    // Neither drag moved the node in the model, marked it changed or asked for a title.
    EXPECT_EQ(state.model().ExpanderPosX[1], before.ExpanderPosX[1]);
    EXPECT_EQ(state.model().ExpanderPosY[1], before.ExpanderPosY[1]);
    EXPECT_TRUE(isSaved(state.model()));
    EXPECT_EQ(mainWindow.titles, 0);

    // The arbitrary layout, the only one in which a press picks up a node.
    test::clickButton(control(window, "1037"));
    const QPoint target = window->nodePixel(2);
    drag(window, window->nodePixel(17), target);
    // Dropped on expander 2's pixel, the router takes expander 2's model position (50, 40) within
    // the pixel rounding.
    EXPECT_NEAR(state.model().RouterPosX[1], 50, 2);
    EXPECT_NEAR(state.model().RouterPosY[1], 40, 2);
    EXPECT_EQ(state.model().ExpanderPosX[1], before.ExpanderPosX[1]);
    EXPECT_FALSE(isSaved(state.model()));
    EXPECT_EQ(mainWindow.titles, 2);  // the move and the release
    // The picture is redrawn from the new model position.
    EXPECT_NEAR(window->nodePixel(17).x(), target.x(), 1);

    // A press away from every node drags nothing.
    setSaved(state.model(), true);
    drag(window, QPoint(2, 2), target);
    EXPECT_TRUE(isSaved(state.model()));
}

TEST_F(TopologyWindow, DisposeCommandsStoreALayoutOnlyFromTheArbitraryOne) {
    CNetworkTopologyDM* window = open();
    // Storing a layout is offered only while the arbitrary layout is chosen.
    EXPECT_FALSE(command(window, 32817)->isEnabled());
    test::clickButton(control(window, "1037"));
    EXPECT_TRUE(command(window, 32817)->isEnabled());
    command(window, 32817)->trigger();
    const SystemModel& m = state.model();
    EXPECT_EQ(m.ExpanderPosX[0], -95);
    EXPECT_EQ(m.ExpanderPosY[0], 0);
    // 200 × 2 / 3 − 95, about 38.33.
    EXPECT_DOUBLE_EQ(m.RouterPosX[1], 200.0 * 2 / 3 - 95);
    EXPECT_FALSE(isSaved(m));
    // Each layout command asks for one new title.
    EXPECT_EQ(mainWindow.titles, 1);
    // The window stays in the arbitrary layout after the command, showing the stored positions.
    EXPECT_TRUE(control(window, "1037")->isChecked());

    command(window, 32818)->trigger();
    EXPECT_EQ(m.ExpanderPosX[0], 0);
    EXPECT_NEAR(m.RouterPosX[1], 0, 1e-3);  // the outer ring, straight above its parent
    EXPECT_NEAR(m.RouterPosY[1], 90, 1e-3);
    EXPECT_EQ(mainWindow.titles, 2);
}

TEST_F(TopologyWindow, AutosaveOfOneMinuteSavesOnTheNextTickAndEveryThirtyTicks) {
    CNetworkTopologyDM* window = open();
    const fs::path folder = dir.path() / "SaveIMG";
    // Without an autosave period a tick writes nothing.
    window->OnTimer(6);
    EXPECT_FALSE(fs::exists(folder));  // no period yet
    command(window, 32841)->trigger();
    EXPECT_TRUE(command(window, 32841)->isChecked());
    // Only the tick id 6 counts for autosave; id 5 writes nothing.
    window->OnTimer(5);
    EXPECT_FALSE(fs::exists(folder / "IMG000.jpg"));
    window->OnTimer(6);
    // The first image is written on the first tick after a period is chosen, and images are
    // numbered from 000.
    ASSERT_TRUE(fs::exists(folder / "IMG000.jpg"));
    EXPECT_FALSE(QImage(QString::fromStdString((folder / "IMG000.jpg").string())).isNull());
    // One minute is 30 two-second ticks: ticks 1 to 29 write nothing and the 30th writes IMG001.
    for (int tick = 1; tick < 30; ++tick) window->OnTimer(6);
    EXPECT_FALSE(fs::exists(folder / "IMG001.jpg"));
    window->OnTimer(6);
    EXPECT_TRUE(fs::exists(folder / "IMG001.jpg"));

    // The checked item again switches autosave off; another period moves the check.
    command(window, 32842)->trigger();
    EXPECT_FALSE(command(window, 32841)->isChecked());
    command(window, 32842)->trigger();
    EXPECT_FALSE(command(window, 32842)->isChecked());
    // 200 ticks, far over a minute, with autosave off.
    for (int tick = 0; tick < 200; ++tick) window->OnTimer(6);
    EXPECT_FALSE(fs::exists(folder / "IMG002.jpg"));
}

TEST_F(TopologyWindow, PrintRendersTheChartOnOnePage) {
    CNetworkTopologyDM* window = open();
    const fs::path pdf = dir.path() / "topology.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    // The window prints to the test's printer, here a PDF file, rather than to a real device.
    window->setPrinter(&printer);
    {
        test::DialogScript script;
        // The print dialog is accepted as it stands.
        script.then([](QDialog* d) { d->accept(); });
        command(window, 32820)->trigger();
    }
    const std::string text = test::readFileText(pdf);
    ASSERT_EQ(text.substr(0, 4), "%PDF");
    // "/Type /Page" also matches each "/Type /Pages", so the difference is the number of page
    // objects.
    EXPECT_EQ(count(text, "/Type /Page") - count(text, "/Type /Pages"), 1);

    // A cancelled print dialog prints nothing.
    fs::remove(pdf);
    test::DialogScript script;
    script.then([](QDialog* d) { d->reject(); });
    command(window, 32820)->trigger();
    EXPECT_FALSE(fs::exists(pdf));
}

TEST_F(TopologyWindow, SaveImageWritesJpegOrBmpByTheNameAndReportsAFailedWrite) {
    CNetworkTopologyDM* window = open();
    {
        test::DialogScript script;
        // The two saves answer their dialogs in order: the first name picks BMP by its upper-case
        // extension, and the second has no extension.
        script.then(typeFileName(dir.path() / "shot.BMP")).then(typeFileName(dir.path() / "plain"));
        command(window, 32819)->trigger();
        command(window, 32819)->trigger();
    }
    // "BM" starts a BMP file.
    EXPECT_EQ(test::readFileText(dir.path() / "shot.BMP").substr(0, 2), "BM");
    // The tree lines are in the picture, in the colours of their marks.
    const QImage shot(QString::fromStdString((dir.path() / "shot.BMP").string()));
    QWidget* viewport = window->chart()->canvas();
    // nodePixel is in canvas coordinates; adding the canvas position moves the point into its
    // parent's coordinates, which the saved picture uses.
    auto middle = [&](int a, int b) {
        return (window->nodePixel(a) + window->nodePixel(b)) / 2 + viewport->pos();
    };
    // A line's edge is smoothed: its colour is looked for on the pixels next to the middle as well.
    auto drawnNear = [&](QPoint at, QColor colour) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (shot.pixelColor(at + QPoint(dx, dy)) == colour) return true;
        return false;
    };
    // Nodes 0 and 1 rate their link both ways and get the green line; nodes 0 and 2 report none
    // and get the grey one.
    EXPECT_TRUE(drawnNear(middle(0, 1), QColor(0, 128, 0)));
    EXPECT_TRUE(drawnNear(middle(0, 2), QColor(176, 176, 176)));
    EXPECT_EQ(test::readFileText(dir.path() / "plain.jpg").substr(0, 3),
              "\xFF\xD8\xFF");  // the default extension
    // No message box for writes that worked.
    EXPECT_TRUE(messages.shown().empty());

    test::DialogScript script;
    script.then(typeFileName(dir.path() / "full.jpg"));
    // With files limited to 64 bytes the JPEG write fails, and one error message is shown for it.
    ASSERT_TRUE(test::withFileSizeLimit(64, [&] { command(window, 32819)->trigger(); }));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "Error message");
}

TEST_F(TopologyWindow, DownloadedBackgroundIsCopiedForTheSystemAndShown) {
    CNetworkTopologyDM* window = open();
    test::clickButton(control(window, "1037"));
    const fs::path chosen = dir.path() / "site plan.jpg";
    QImage plan(40, 30, QImage::Format_RGB32);
    plan.fill(Qt::red);
    ASSERT_TRUE(plan.save(QString::fromStdString(chosen.string()), "JPG"));
    {
        test::DialogScript script;
        script.then(typeFileName(chosen));
        command(window, 32815)->trigger();
    }
    // The picture is copied into CustomImages under a name taken from the system code, keeping the
    // chosen file's extension.
    const fs::path copy = dir.path() / "CustomImages" / "Image_2b.jpg";
    EXPECT_EQ(test::readFileText(copy), test::readFileText(chosen));
    EXPECT_TRUE(window->options().background);
    EXPECT_TRUE(command(window, 32816)->isChecked());
    EXPECT_EQ(window->backgroundPicture().size(), QSize(40, 30));

    // Not drawn in the linear layout; hidden by "Show background image".
    test::clickButton(control(window, "1007"));
    // backgroundPicture is null whenever no picture is drawn.
    EXPECT_TRUE(window->backgroundPicture().isNull());
    test::clickButton(control(window, "1037"));
    EXPECT_FALSE(window->backgroundPicture().isNull());
    command(window, 32816)->trigger();
    EXPECT_FALSE(window->options().background);
    EXPECT_TRUE(window->backgroundPicture().isNull());

    // A metafile replaces the picture: it is copied but cannot be drawn.
    const fs::path metafile = dir.path() / "plan.emf";
    std::ofstream(metafile, std::ios::binary) << "not a bitmap";
    {
        test::DialogScript script;
        script.then(typeFileName(metafile));
        command(window, 32815)->trigger();
    }
    // The new copy replaces the old one, so only the metafile copy is left.
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(test::readFileText(dir.path() / "CustomImages" / "Image_2b.emf"), "not a bitmap");
    EXPECT_TRUE(window->backgroundPicture().isNull());
    // Closing stores the options with the arbitrary layout and the background switched off.
    window->close();
    EXPECT_EQ(state.settings.TopologyOptions, 229u | 2u << 9 | 1u << 11);
}

}  // namespace
}  // namespace vessari
