// What a running stage of the cloning wizard shows, and the message queue it lets run between attempts.
#pragma once

#include <string>

namespace vessari {

class CloneView {
public:
    virtual ~CloneView() = default;
    virtual void setStatus(const std::string& text) = 0;
    virtual void setProgressRange(int maximum) = 0;
    virtual void setProgress(int value) = 0;
    virtual void pump() = 0;
};

}  // namespace vessari
