// The stroke dialog (dialog 159): one stroke's action, relay and partitions, a view over StrokeDialog.
#pragma once

#include <QDialog>

#include <array>

#include "editor/stroke_dialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;

namespace vessari {

class CAction : public QDialog {
    Q_OBJECT
public:
    CAction(const SystemModel& m, const std::string& name, const Stroke& stroke, int position,
            int deviceExpander, QWidget* parent = nullptr);

    // The stroke as chosen, after "Accept".
    Stroke result() const { return m_dialog.accept(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    StrokeDialog m_dialog;
    QComboBox* m_action;
    QComboBox* m_expander;
    QComboBox* m_relay;
    QComboBox* m_controlType;
    QGroupBox* m_partitions;
    std::array<QCheckBox*, StrokeDialog::kPartitionChecks> m_checks{};
    bool m_refreshing = false;
};

}  // namespace vessari
