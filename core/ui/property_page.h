// A page of a property sheet: initialised when first shown, its OK run only if it was shown.
#pragma once

#include <QWidget>

namespace vessari {

class PropertyPage : public QWidget {
    Q_OBJECT
public:
    PropertyPage(const QString& caption, QWidget* parent = nullptr) : QWidget(parent), m_caption(caption) {}

    const QString& caption() const { return m_caption; }
    bool wasShown() const { return m_initialised; }

    // Runs OnInitDialog once, the first time the page is shown.
    void ensureInitialised();

    // Reads and validates the controls; false keeps the sheet open on this page.
    virtual bool OnOK() { return true; }

protected:
    virtual void OnInitDialog() {}
    void showEvent(QShowEvent* event) override;

private:
    QString m_caption;
    bool m_initialised = false;
};

}  // namespace vessari
