// A small IP-address control: four octet boxes typed through as one address ("192.168.1.10").
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>

class QKeyEvent;
class QLineEdit;

namespace vessari {

class IpAddressEdit : public QWidget {
    Q_OBJECT
public:
    explicit IpAddressEdit(QWidget* parent = nullptr);

    // The first octet is the most significant; an empty box counts as 0.
    std::uint32_t address() const;
    // Shows `address` and makes the first box current: what is typed at the control replaces its octet.
    void setAddress(std::uint32_t address);

signals:
    // A person changed an octet.
    void addressChanged(std::uint32_t address);

protected:
    // Keys typed at the control go to its current box; keys a box leaves go on to the dialog.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Box k becomes current and its octet is replaced by what is typed next; a dot typed there before any
    // digit is not a separator.
    void enter(int k);
    void edited(int k, const QString& text);
    int boxOf(QObject* object) const;

    std::array<QLineEdit*, 4> m_boxes{};
    int m_current = 0;
    bool m_fresh = true;
    // The key a box has just left unused; it reaches this control next, as Qt hands it to the parent.
    const QKeyEvent* m_passedUp = nullptr;
};

}  // namespace vessari
