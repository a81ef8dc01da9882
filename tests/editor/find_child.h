// Finds a widget by the id it carries as its objectName (failing the test when it is missing); clicks OK.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QWidget>

#include "tests/support/person_input.h"

namespace vessari::test {

template <typename T>
T* child(QWidget* parent, const char* name) {
    T* found = parent->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

inline void clickOk(QDialog* d) {
    test::clickButton(child<QPushButton>(d, "IDOK"));
}

}  // namespace vessari::test
