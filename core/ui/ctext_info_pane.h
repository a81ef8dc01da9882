// The resizable information window (dialog 240) showing a longer read-only text.
#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

namespace vessari {

// The caller sets the text and the caption, then runs it modally.
class CTextInfoPane final : public QDialog {
public:
    explicit CTextInfoPane(QWidget* parent = nullptr);

    void setText(const QString& text);
    void setCaption(const QString& caption) { m_caption = caption; }

    // Sets the caption and lays the controls out.
    void OnInitDialog();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The edit fills the client area but for margins; the button sits centred near the bottom.
    void layOut();

    QString m_text;
    QString m_caption;
    QPlainTextEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_initialised = false;
};

}  // namespace vessari
