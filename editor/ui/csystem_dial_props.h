// The autodialer's page (dialog 188).
#pragma once

#include "editor/ui/csystem_additional_dial_props.h"

namespace vessari {

class CSystemDialProps : public SystemDeviceBlockPage {
public:
    // The callback runs the autodialer's additional dialog modally over the block copy it is
    // handed and reports whether it was accepted. It captures `model` and `messages` by reference,
    // so both must outlive the page.
    CSystemDialProps(SystemModel& model, int s, MessageService& messages, QWidget* parent = nullptr)
        : SystemDeviceBlockPage(
              "Autodialer (Velcor-PSTN v.1)", "dialog188", kDialPage, model, s, messages,
              [&model, &messages](DeviceBlock& copy, QWidget* owner) {
                  CSystemAdditionalDialProps dialog(copy, model, messages, owner);
                  return dialog.exec() == QDialog::Accepted;
              },
              parent) {}
};

}  // namespace vessari
