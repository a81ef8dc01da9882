// The clearing utility's dialog (169): the access code with which the expander on the port is cleared.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;

namespace vessari {

// OK ("Execute") means clear; the caller reads the check and the typed code.
class CToolClearer final : public QDialog {
public:
    explicit CToolClearer(QWidget* parent = nullptr);

    bool useDefaultCode() const;
    QString codeText() const;

private:
    // The code edit is enabled exactly while "Password by default" is clear.
    void onCheck();

    QLineEdit* m_code = nullptr;
    QCheckBox* m_default = nullptr;
};

}  // namespace vessari
