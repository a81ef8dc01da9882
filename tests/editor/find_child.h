// Finds a widget by the id it carries as its objectName (failing the test when it is missing); clicks OK.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QWidget>

#include "tests/support/person_input.h"

namespace vessari::test {

// The pages of a sheet are dialogs of their own and repeat ids: a name found twice under `parent` fails, as
// the first match is whichever page the tab widget last put behind, not the one the test means.
template <typename T>
T* child(QWidget* parent, const char* name) {
    const QList<T*> found = parent->findChildren<T*>(name);
    EXPECT_FALSE(found.isEmpty()) << name;
    EXPECT_LE(found.size(), 1) << "'" << name << "' is found " << found.size() << " times under '"
                               << parent->objectName().toStdString() << "': look it up in its own page";
    return found.isEmpty() ? nullptr : found.front();
}

inline void clickOk(QDialog* d) {
    test::clickButton(child<QPushButton>(d, "IDOK"));
}

}  // namespace vessari::test
