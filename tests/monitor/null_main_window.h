// A main window for monitoring pages under test: the title it is asked to update stays as it is.
#pragma once

#include "core/ui/main_window_link.h"

namespace vessari::test {

class NullMainWindow final : public MainWindowLink {
public:
    void UpdateTitle() override {}
};

}  // namespace vessari::test
