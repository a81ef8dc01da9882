// The model's texts (code page 1251 bytes) as the widgets show them.
#pragma once

#include <QString>
#include <string>

#include "platform/code_page.h"

namespace vessari {

inline QString fromCp1251(const std::string& bytes) {
    return QString::fromStdString(cp1251ToUtf8(bytes));
}

}  // namespace vessari
