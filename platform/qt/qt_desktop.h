// Desktop services with Qt: detached processes and the desktop's document handler.
#pragma once

#include "platform/desktop.h"

namespace vessari {

class QtDesktop final : public Desktop {
public:
    bool startProgram(const std::string& path, const std::vector<std::string>& arguments) override;
    int openDocument(const std::string& path) override;
};

}  // namespace vessari
