// The start-up benchmark's floor: an empty Qt main window with one menu and one label.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

#include "bench/first_paint_probe.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu("File")->addAction("Exit");
    window.setCentralWidget(new QLabel("Norm"));
    window.resize(900, 640);
    vessari::bench::FirstPaintProbe probe(&window);
    window.show();
    return app.exec();
}
