// Drives the modal dialogs and popup menus a command opens, in order, on the offscreen platform.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>

namespace vessari::test {

// Each step runs on the next top-level dialog that is shown, once the dialog's own event loop runs.
// A dialog that no step expects is rejected and counted as a failure, so a test never hangs on it.
class DialogScript final : public QObject {
public:
    using Step = std::function<void(QDialog*)>;

    DialogScript() { qApp->installEventFilter(this); }
    ~DialogScript() override {
        qApp->removeEventFilter(this);
        EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " dialog(s) expected but not shown";
    }

    DialogScript& then(Step step) {
        m_steps.push_back(std::move(step));
        return *this;
    }
    // Object names of the dialogs shown so far.
    const std::vector<std::string>& shown() const { return m_shown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide) return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow()) return false;
        if (event->type() == QEvent::Hide) {
            dialog->setProperty(kTakenProperty, false);  // shown again, it is a step's anew
            return false;
        }
        QPointer<QDialog> target(dialog);
        QTimer::singleShot(0, this, [this, target] { run(target); });
        return false;
    }

private:
    static constexpr const char* kTakenProperty = "scriptedStepRuns";

    void run(const QPointer<QDialog>& dialog) {
        if (!dialog || !dialog->isVisible()) return;
        // A script made later sees the dialog first; the dialog stays its while shown, also while its step
        // runs a nested dialog.
        if (dialog->property(kTakenProperty).toBool()) return;
        m_shown.push_back(dialog->objectName().toStdString());
        if (m_steps.empty()) {
            ADD_FAILURE() << "unexpected dialog " << dialog->objectName().toStdString();
            dialog->reject();
            return;
        }
        dialog->setProperty(kTakenProperty, true);
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        step(dialog);
    }

    std::deque<Step> m_steps;
    std::vector<std::string> m_shown;
};

// Runs `action` on the popup menu that opens next; the menu is closed afterwards if still open.
inline void onNextMenu(std::function<void(QMenu*)> action) {
    QTimer::singleShot(0, [action] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            ADD_FAILURE() << "no menu opened";
            return;
        }
        action(menu);
        if (menu->isVisible()) menu->close();
    });
}

// The object names of a menu's actions in order; separators are "-".
// A submenu shows as its title with its entries in braces: "Programming{cmd20,-,cmd45}".
inline std::vector<std::string> menuEntries(const QMenu* menu) {
    std::vector<std::string> out;
    for (const QAction* action : menu->actions()) {
        if (action->menu()) {
            std::string text = action->menu()->title().toStdString() + "{";
            for (const std::string& entry : menuEntries(action->menu())) text += entry + ",";
            if (text.back() == ',') text.pop_back();
            out.push_back(text + "}");
            continue;
        }
        out.push_back(action->isSeparator() ? "-" : action->objectName().toStdString());
    }
    return out;
}

// Chooses an entry by its command id: the action fires and the menu closes.
inline void choose(QMenu* menu, int id) {
    auto* action = menu->findChild<QAction*>(QString("cmd%1").arg(id));
    ASSERT_NE(action, nullptr) << id;
    action->trigger();
    menu->close();
}

}  // namespace vessari::test
