// Gives a new control the dialog id its tests and callers find it by.
#pragma once

#include <QString>

namespace vessari {

template <typename T>
T* named(T* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

}  // namespace vessari
