// Finds a widget by the id it carries as its objectName, failing the test when it is missing.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>

namespace vessari::test {

template <typename T>
T* child(QWidget* parent, const char* name) {
    T* found = parent->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

}  // namespace vessari::test
