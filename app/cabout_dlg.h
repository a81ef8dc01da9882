// The About box.
#pragma once

#include <QDialog>

#include <cstdint>

namespace vessari {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    CAboutDlg(std::uint8_t version, QWidget* parent = nullptr);
};

}  // namespace vessari
