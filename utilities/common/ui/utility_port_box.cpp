// Filling the utilities' port box.
#include "utilities/common/ui/utility_port_box.h"

namespace vessari {
namespace {

// This is a second role next to Qt::UserRole, which holds the path stored by addItem.
constexpr int kNameRole = Qt::UserRole + 1;

void addPort(QComboBox& box, const QString& text, const std::string& path, const std::string& name) {
    // The path goes under Qt::UserRole, the default role that utilityPortAt reads back with
    // itemData(index).
    box.addItem(text, QString::fromStdString(path));
    box.setItemData(box.count() - 1, QString::fromStdString(name), kNameRole);
}

}  // namespace

void fillUtilityPortBox(QComboBox& box, int fixedCount, const PortEnumerator& enumerate) {
    box.clear();
    // With a fixedCount of 2 the box starts with COM1 and COM2, each using its name as text, path
    // and name. A count of 0 or less adds none.
    for (int n = 1; n <= fixedCount; ++n) {
        const std::string name = "COM" + std::to_string(n);
        addPort(box, QString::fromStdString(name), name, name);
    }
    std::vector<SerialPortInfo> ports;
    if (enumerate) enumerate(ports);
    for (const SerialPortInfo& port : ports) {
        std::string name = portNameFromFriendlyName(port.friendlyName);
        // When the friendly name has no port name in it, the device path gives one.
        if (name.empty()) name = deviceNameOfPath(port.devicePath);
        addPort(box, QString::fromStdString(port.friendlyName), port.devicePath, name);
    }
    // No item is selected afterwards, even though the box is not empty.
    box.setCurrentIndex(-1);
}

UtilityPort utilityPortAt(const QComboBox& box, int index) {
    // Index -1 (nothing selected) gives an empty path and name.
    if (index < 0 || index >= box.count()) return {};
    return {box.itemData(index).toString().toStdString(),
            box.itemData(index, kNameRole).toString().toStdString()};
}

}  // namespace vessari
