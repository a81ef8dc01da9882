// QMessageBox implementation of the message interface.
#include "core/ui/qt_message_service.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

namespace vessari {
namespace {

// MsgIcon::None, and any value outside the enum, falls through to NoIcon.
QMessageBox::Icon toQt(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Information: return QMessageBox::Information;
        case MsgIcon::Warning: return QMessageBox::Warning;
        case MsgIcon::Error: return QMessageBox::Critical;
        case MsgIcon::Question: return QMessageBox::Question;
        case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// A value outside the enum gives a box with Ok alone.
QMessageBox::StandardButtons toQt(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::Ok: return QMessageBox::Ok;
        case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
        case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
        case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MsgButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
        case MsgButtons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

// This mapping is used only to pick the default button. An answer missing from the box's set, or
// NoButton, finds no button, so Qt's own default stays.
QMessageBox::StandardButton toQt(MsgAnswer answer) {
    switch (answer) {
        case MsgAnswer::Ok: return QMessageBox::Ok;
        case MsgAnswer::Cancel: return QMessageBox::Cancel;
        case MsgAnswer::Yes: return QMessageBox::Yes;
        case MsgAnswer::No: return QMessageBox::No;
        case MsgAnswer::Retry: return QMessageBox::Retry;
        case MsgAnswer::Abort: return QMessageBox::Abort;
        case MsgAnswer::Ignore: return QMessageBox::Ignore;
    }
    return QMessageBox::NoButton;
}

// QMessageBox::Cancel, Escape and closing by the frame all reach the fallback. Example: a YesNo
// box closed by its frame yields Cancel, while an Ok box closed the same way yields Ok.
MsgAnswer fromQt(int button, MsgButtons buttons) {
    switch (button) {
        case QMessageBox::Ok: return MsgAnswer::Ok;
        case QMessageBox::Yes: return MsgAnswer::Yes;
        case QMessageBox::No: return MsgAnswer::No;
        case QMessageBox::Retry: return MsgAnswer::Retry;
        case QMessageBox::Abort: return MsgAnswer::Abort;
        case QMessageBox::Ignore: return MsgAnswer::Ignore;
        default: break;
    }
    // Closing the box by its frame counts as the escape answer.
    return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
}

}  // namespace

MsgAnswer QtMessageService::showHere(const std::string& text, const std::string& caption, MsgIcon icon,
                                     MsgButtons buttons, std::optional<MsgAnswer> defaultAnswer) {
    // m_owner is a QPointer, so it reads null once the owner is destroyed, and the box then has no
    // parent.
    QMessageBox box(toQt(icon), QString::fromStdString(caption), QString::fromStdString(text), toQt(buttons),
                    m_owner.data());
    if (defaultAnswer) {
        // A default answer outside the box's button set finds no button and is ignored.
        if (QAbstractButton* button = box.button(toQt(*defaultAnswer)))
            box.setDefaultButton(static_cast<QPushButton*>(button));
    }
    // exec() blocks in a nested event loop until the user answers.
    return fromQt(box.exec(), buttons);
}

MsgAnswer QtMessageService::show(const std::string& text, const std::string& caption, MsgIcon icon,
                                 MsgButtons buttons, std::optional<MsgAnswer> defaultAnswer) {
    auto* app = QCoreApplication::instance();
    // With no application object, or when already on the GUI thread, the box is shown directly.
    if (!app || QThread::currentThread() == app->thread()) return showHere(text, caption, icon, buttons, defaultAnswer);
    MsgAnswer answer = MsgAnswer::Cancel;
    // BlockingQueuedConnection runs the lambda on the GUI thread and waits for it, so capturing
    // the locals by reference stays valid. If the call cannot be queued, answer keeps its Cancel
    // value.
    QMetaObject::invokeMethod(
        app, [&] { answer = showHere(text, caption, icon, buttons, defaultAnswer); }, Qt::BlockingQueuedConnection);
    return answer;
}

}  // namespace vessari
