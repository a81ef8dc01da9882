// Finds a widget by the id it carries as its objectName (failing the test when it is missing); presses OK.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QWidget>

namespace vessari::test {

template <typename T>
T* child(QWidget* parent, const char* name) {
    T* found = parent->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

inline void clickOk(QDialog* d) {
    child<QPushButton>(d, "IDOK")->click();
}

}  // namespace vessari::test
