// Draws the Configuration tab's image list; only the role of each index is fixed.
#include "editor/ui/config_images.h"

#include <QPainter>
#include <QPixmap>

namespace vessari {
namespace {

struct ImageLook {
    QRgb colour;
    char letter;
    bool global;  // global devices get a double frame
};

// Families share a colour: expanders blue, security green, fire red, control purple, outputs orange,
// system devices brown, voice and personal devices teal.
constexpr ImageLook kLooks[kConfigImageCount] = {
    {0xFF707070, 'S', false},  // 0 system root, unknown kind
    {0xFF1A3C8C, 'C', false},  // 1 CN
    {0xFF2D6BD0, 'E', false},  // 2 TMEK family
    {0xFF2D9FD0, 'F', false},  // 3 TMEF family
    {0xFF2E8B3A, 'P', false},  // 4 security infrared
    {0xFFC8282D, 'F', false},  // 5 fire detector
    {0xFF6B8E23, 'R', false},  // 6 reed switch
    {0xFF7B3FA0, 'K', false},  // 7 keyfob or button
    {0xFF7B3FA0, 'K', true},   // 8 global keyfob or button
    {0xFFC8282D, 'M', false},  // 9 manual call point
    {0xFFD2781E, 'O', false},  // 10 output module v.1
    {0xFF2E8B3A, 'G', false},  // 11 glass break
    {0xFF7B3FA0, 'L', false},  // 12 local keypad
    {0xFF7B3FA0, 'L', true},   // 13 global local keypad
    {0xFFD2781E, 'O', true},   // 14 global output module v.1
    {0xFF8B5A2B, 'D', false},  // 15 system devices
    {0xFF8B5A2B, 'K', false},  // 16 keypad system device
    {0xFF8B5A2B, 'A', false},  // 17 autodialer
    {0xFFD2781E, 'S', false},  // 18 sounder
    {0xFFD2781E, 'S', true},   // 19 global sounder
    {0xFF8B5A2B, 'G', false},  // 20 GSM communicator
    {0xFF8B5A2B, 'Z', false},  // 21 monitoring station transmitter
    {0xFF8B5A2B, 'R', false},  // 22 radio transmitter
    {0xFF8B5A2B, 'N', false},  // 23 Ethernet terminal
    {0xFFD2781E, '2', false},  // 24 output module v.2
    {0xFFD2781E, '2', true},   // 25 global output module v.2
    {0xFF1E8C8C, 'V', false},  // 26 voice sounder
    {0xFF1E8C8C, 'V', true},   // 27 global voice sounder
    {0xFF7B3FA0, 'A', false},  // 28 actuating block
    {0xFF4B4BA0, 'M', false},  // 29 router
    {0xFF2E8BA0, 'W', false},  // 30 water leakage
    {0xFF2E8BA0, 'T', false},  // 31 temperature
    {0xFFC8282D, 'L', false},  // 32 linear smoke
    {0xFF1E8C8C, 'O', false},  // 33 outdoor voice sounder
    {0xFF1E8C8C, 'P', false},  // 34 personal device
    {0xFF1E8C8C, 'B', false},  // 35 light panel
    {0xFF1E8C8C, 'P', true},   // 36 global personal device
    {0xFF2E8B3A, 'O', false},  // 37 outdoor infrared
    {0xFFC8282D, 'Q', false},  // 38 flame
    {0xFF2E8BA0, 'Z', false},  // 39 gas
    {0xFFC8282D, 'A', false},  // 40 smoke detector with announcement
    {0xFFD2781E, 's', false},  // 41 small-size sounder
};

QIcon drawImage(const ImageLook& look) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor::fromRgba(look.colour));
    painter.setPen(look.global ? QPen(Qt::black, 2) : Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(QChar(look.letter)));
    return QIcon(pixmap);
}

}  // namespace

std::vector<QIcon> BuildConfigImages() {
    std::vector<QIcon> images;
    images.reserve(kConfigImageCount);
    for (const auto& look : kLooks) images.push_back(drawImage(look));
    return images;
}

QIcon TouchMemoryKeyIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A round steel button on a short handle, as the keys look.
    painter.setPen(QPen(QColor(0xFF404040), 1));
    painter.setBrush(QColor(0xFF7B3FA0));
    painter.drawRoundedRect(QRectF(9.5, 5.5, 6, 5), 1.5, 1.5);
    painter.setBrush(QColor(0xFFB8B8C0));
    painter.drawEllipse(QRectF(0.5, 2.5, 10, 10));
    painter.setBrush(QColor(0xFFE8E8F0));
    painter.drawEllipse(QRectF(3, 5, 5, 5));
    return QIcon(pixmap);
}

}  // namespace vessari
