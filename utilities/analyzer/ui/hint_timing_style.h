// Wavrek's hint timing: a hint shows after 1.5 s of rest, and the next one follows after 50 ms.
#pragma once

#include <QProxyStyle>

namespace vessari {

class HintTimingStyle final : public QProxyStyle {
public:
    static constexpr int kShowAfterMs = 1500;
    static constexpr int kNextAfterMs = 50;

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override {
        if (hint == SH_ToolTip_WakeUpDelay) return kShowAfterMs;
        if (hint == SH_ToolTip_FallAsleepDelay) return kNextAfterMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace vessari
