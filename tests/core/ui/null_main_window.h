// A main window that ignores title updates, for tabs, pages and sheets shown without the program's window.
#pragma once

#include "core/ui/main_window_link.h"

namespace vessari::test {

class NullMainWindow final : public MainWindowLink {
public:
    void UpdateTitle() override {}
};

}  // namespace vessari::test
