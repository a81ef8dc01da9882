// Buttons with hints.
#include "voicelib/ui/tool_button.h"

namespace vessari::voice {

// The button gets no text: only its object name and tooltip are set, and the parent owns it.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& hint) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    return b;
}

QPushButton* toolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& hint) {
    auto* b = makeButton(parent, name, hint);
    // The icon comes from the parent's style, so parent must not be null here.
    b->setIcon(parent->style()->standardIcon(icon));
    return b;
}

}  // namespace vessari::voice
