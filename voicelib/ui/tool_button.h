// The small buttons of CalvineRLib's window: a standard icon and a hint.
#pragma once

#include <QPushButton>
#include <QStyle>

namespace vessari::voice {

QPushButton* makeButton(QWidget* parent, const char* name, const QString& hint);
QPushButton* toolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& hint);

}  // namespace vessari::voice
