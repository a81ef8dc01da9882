// The About box.
#include "app/cabout_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "app/app_texts.h"

namespace vessari {

// The icon and the text stand in one row, with the text taking the spare width, and the OK button
// sits below and closes the box through accept().
CAboutDlg::CAboutDlg(std::uint8_t version, QWidget* parent) : QDialog(parent) {
    setObjectName("dialog100");
    setWindowTitle("About program Talvoro");
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    // The version is shown in the same nibble form as the window title, and the "\n" splits the
    // label into two lines.
    auto* text = new QLabel(
        QString::fromStdString("Radio-system configurating program \nTalvoro, Version " + versionText(version)), this);
    text->setObjectName("aboutText");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

}  // namespace vessari
