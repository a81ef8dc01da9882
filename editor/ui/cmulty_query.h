// A Yes/No/Cancel question with "Don't ask any more", so a caller can repeat one answer over a series.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;

namespace vessari {

class CMultyQuery : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAnswerYes = 6;
    static constexpr int kAnswerNo = 7;
    static constexpr int kAnswerCancel = 2;

    explicit CMultyQuery(QWidget* parent = nullptr);

    QString m_strQuestion;
    int m_nAnswer = 0;
    int m_nCheck = 0;

    // Esc and the close box: Cancel, and the box counts as ticked.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void answer(int value);

    QLabel* m_question;
    QCheckBox* m_check;
};

}  // namespace vessari
