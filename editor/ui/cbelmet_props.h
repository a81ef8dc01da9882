// The radio transmitter's page (dialog 199).
#pragma once

#include "editor/ui/csystem_additional_belmet_props1.h"

namespace vessari {

class CBelmetProps : public SystemDeviceBlockPage {
public:
    // The lambda holds `model` and `messages` by reference, so both must outlive the page. It
    // edits the block copy it is given in the Belmet dialog and reports true only when that dialog
    // is accepted.
    CBelmetProps(SystemModel& model, int s, MessageService& messages, QWidget* parent = nullptr)
        : SystemDeviceBlockPage(
              "Radio-transmiter of ''Belmet''", "dialog199", kBelmetPage, model, s, messages,
              [&model, &messages](DeviceBlock& copy, QWidget* owner) {
                  CSystemAdditionalBelmetProps1 dialog(copy, model, messages, owner);
                  return dialog.exec() == QDialog::Accepted;
              },
              parent) {}
};

}  // namespace vessari
