// Tab images as XPM pictures in the program itself: nothing is looked up in an icon theme at start.
#include "app/tab_icons.h"

#include <QPixmap>

namespace vessari {
namespace {

// Events: a log sheet with lines and a red alarm mark.
const char* const kEvents[] = {
    "16 16 4 1",        ". c None",         "# c #404040",      "w c #FFFFFF",      "r c #D02020",
    "................", "..##########....", "..#wwwwwwww#....", "..#w######w#....", "..#wwwwwwww#....",
    "..#w######w#....", "..#wwwwwwww#....", "..#w######w#....", "..#wwwwwwww#.rr.", "..#w#####ww#.rr.",
    "..#wwwwwwww#.rr.", "..#w######w#.rr.", "..#wwwwwwww#....", "..##########.rr.", ".............rr.",
    "................",
};

// Configuration: a tree of nodes.
const char* const kConfiguration[] = {
    "16 16 3 1",        ". c None",         "# c #303030",      "b c #2060C0",      "................",
    ".bbb............", ".bbb............", ".bbb............", "..#.............", "..#....bbb......",
    "..#####bbb......", "..#....bbb......", "..#.............", "..#....bbb......", "..#####bbb......",
    "..#....bbb#.bbb.", "..........##bbb.", "............bbb.", "................", "................",
};

// Status: a green tick.
const char* const kStatus[] = {
    "16 16 2 1",        ". c None",         "g c #20A040",      "................", "................",
    "...........ggg..", "..........ggg...", ".........ggg....", "........ggg.....", ".gg....ggg......",
    ".ggg..ggg.......", "..ggggggg.......", "...ggggg........", "....ggg.........", ".....g..........",
    "................", "................", "................", "................",
};

// Link quality: four rising bars.
const char* const kLinkQuality[] = {
    "16 16 2 1",        ". c None",         "b c #2060C0",      "................", "............bb..",
    "............bb..", "............bb..", "........bb..bb..", "........bb..bb..", "........bb..bb..",
    "....bb..bb..bb..", "....bb..bb..bb..", "....bb..bb..bb..", "bb..bb..bb..bb..", "bb..bb..bb..bb..",
    "bb..bb..bb..bb..", "bb..bb..bb..bb..", "................", "................",
};

// System service: a gauge with its needle.
const char* const kSystemService[] = {
    "16 16 3 1",        ". c None",         "# c #404040",      "r c #D02020",      "................",
    ".....######.....", "...##......##...", "..#..........#..", ".#............#.", ".#.........r..#.",
    "#.........r....#", "#........r.....#", "#.......r......#", "#......##......#", "#......##......#",
    ".#............#.", ".#............#.", "..############..", "................", "................",
};

const char* const* const kImages[] = {kEvents, kConfiguration, kStatus, kLinkQuality, kSystemService};

}  // namespace

QIcon TabIcon(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kImages))) return {};
    return QIcon(QPixmap(kImages[index]));
}

}  // namespace vessari
