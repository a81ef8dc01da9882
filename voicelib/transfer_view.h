// What a device transfer asks of the window it runs in: busy state, progress, time left and the
// message queue.
#pragma once

#include <string>

namespace vessari::voice {

class TransferView {
public:
    virtual ~TransferView() = default;
    // While busy the explorer and both lists refuse drags and the bank and port boxes are disabled.
    virtual void setBusy(bool busy) = 0;
    virtual bool progressShown() const = 0;
    // Shows the bar at 0 of `maximum` and the cancel button.
    virtual void showProgress(int maximum) = 0;
    virtual void stepProgress() = 0;
    virtual void setTimeLeft(const std::string& text) = 0;
    // Hides the bar and the cancel button.
    virtual void hideProgress() = 0;
    // Lets the message queue run; false when the program is ending.
    virtual bool pump() = 0;
    // A device row has started playing (0 to 2).
    virtual void selectDeviceRow(int row) = 0;
};

}  // namespace vessari::voice
