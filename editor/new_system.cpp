// The New system command.
#include "editor/new_system.h"

#include "core/files/program_settings.h"

namespace vessari {
namespace {

// ConfirmDynamicRouting shows this with OK and Cancel; only OK counts as confirming.
constexpr const char* kDynamicQuestion =
    "Attention! Use of dynamic routing (DR) leads to series improvement\r\nconsumers' characteristics of the "
    "system:\r\n\r\n1. The system durability is increased due to use of auxiliary paths\r\n\r\n2. No need to "
    "configure network topology manually\r\n\r\n3. System automatically transforms into the most favourable "
    "network topology\r\n\r\n4. System efficient capacity is increased due to use of routers\r\n\r\n\r\n"
    "Devices TMEK, TMEF-240, NKV-TL, KM-R, KMF-R, YT-R v.1 with DR support,\r\nmust have a special yellow "
    "label "
    "on the case \"DM\".\r\n\r\nWhile connecting a third-party device to TMEK make sure it is\r\nsupports DM "
    "mode. DM support in device herewith is optional, if\r\nDevice doesn't control wireless system (no "
    "partitions arming/disarming etc.)\r\nand is used only for events monitoring (e.g.,one-way MS "
    "modem).\r\n\r\nShould the dynamic routing mode be turned on?";

// False when the user cancelled or the save did not succeed.
bool offerSave(AppState& state, NewSystemUi& ui) {
    // No question is asked when the model is saved, or when it is a new system the user has not
    // yet touched.
    if (isSaved(state.model()) || state.untouchedNew) return true;
    const MsgAnswer answer =
        state.messages().show("Save current settings changes?", "Settings have been changed",
                              MsgIcon::Question, MsgButtons::YesNoCancel);
    // Cancel ends the New command; No goes on and drops the changes.
    if (answer == MsgAnswer::Cancel) return false;
    // Always under a name the user picks, also when the system came from a file.
    if (answer == MsgAnswer::Yes) return ui.SaveSystemAs() == 0;
    return true;
}

// Gives the routing to use, or nullopt when the dialog was cancelled. With NoRoutingQuestion set,
// the stored default answers without a dialog; otherwise the dialog opens on that default.
std::optional<bool> chooseRouting(std::uint32_t& flags, NewSystemUi& ui) {
    if (SettingsFlags::NoRoutingQuestion::test(flags))
        return SettingsFlags::DefaultDynamicRouting::test(flags);
    const auto choice = ui.ChooseRouting(SettingsFlags::DefaultDynamicRouting::test(flags));
    if (!choice) return std::nullopt;
    // NoRoutingQuestion is rewritten on every answer. The default routing changes only when "don't
    // ask again" is ticked, so an unticked answer applies to this system alone.
    SettingsFlags::NoRoutingQuestion::assign(flags, choice->dontAskAgain ? 1 : 0);
    if (choice->dontAskAgain) SettingsFlags::DefaultDynamicRouting::assign(flags, choice->dynamic ? 1 : 0);
    return choice->dynamic;
}

}  // namespace

int NewSystem(AppState& state, NewSystemUi& ui) {
    // Both questions come before state.newSystem, so cancelling either one leaves the current
    // model intact.
    if (!offerSave(state, ui)) return 0;
    const auto dynamic = chooseRouting(state.settings.Flags, ui);
    if (!dynamic) return 0;
    state.newSystem();
    // The routing flag is written after newSystem, into the new model that state.model() now
    // returns.
    SystemFlagsBits::DynamicRouting::assign(state.model().SystemFlags, *dynamic ? 1 : 0);
    // The settings file keeps its last system until the settings are next written.
    SettingsFlags::LastSystemKnown::assign(state.settings.Flags, 0);
    ui.ShowTreeAndList();
    // The property sheet runs on the new model, and the command reports success whatever the
    // sheet's outcome.
    ui.SystemProperties();
    return 1;
}

bool ConfirmDynamicRouting(MessageService& messages) {
    return messages.show(kDynamicQuestion, "Confirmation request", MsgIcon::Question, MsgButtons::OkCancel) ==
           MsgAnswer::Ok;
}

}  // namespace vessari
