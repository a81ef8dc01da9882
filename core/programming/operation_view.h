// What a long exchange asks of the window it runs in: its texts, its bar, repainting and a live GUI.
#pragma once

#include <string>

namespace vessari {

// The window only renders and forwards Cancel: the operation decides what each step shows and when it
// looks at the cancel request the window has set.
class OperationView {
public:
    virtual ~OperationView() = default;

    // The status text (up to two lines) and the percentage text.
    virtual void setStatusText(const std::string& text) = 0;
    virtual void setPercentText(const std::string& text) = 0;
    // The bar, 0..100.
    virtual void setProgress(int percent) = 0;
    // Repaints now, so that what was just set is seen during the wait that follows.
    virtual void refresh() = 0;
    // Handles every GUI event waiting (PumpDialogMessages); a Cancel pressed meanwhile is noted by the
    // window on its operation.
    virtual void pumpMessages() = 0;
};

// A view that shows nothing: an operation run without a window.
class NullOperationView final : public OperationView {
public:
    void setStatusText(const std::string&) override {}
    void setPercentText(const std::string&) override {}
    void setProgress(int) override {}
    void refresh() override {}
    void pumpMessages() override {}
};

}  // namespace vessari
