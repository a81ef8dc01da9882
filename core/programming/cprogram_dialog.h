// The programming engine: one request (node, device, operation), its dispatcher, and the connection, check
// and completion routines every runner uses.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/link/expander_session.h"
#include "core/lonworks/copen_ldv.h"
#include "core/lonworks/copen_ldv_receiver.h"
#include "core/model/random_sequence.h"
#include "core/model/system_model.h"
#include "core/programming/device_settings_sync.h"
#include "core/programming/keypad_image.h"
#include "core/programming/operation_view.h"
#include "core/programming/program_operation.h"
#include "core/programming/program_services.h"
#include "core/programming/runner_registry.h"

namespace vessari {

// How the window of a request ends: OK or Cancel (callers refresh on OK, some also on Cancel).
enum class DialogEnd { Running, Ok, Cancel };

// The waits of the engine; tests may shorten them.
struct ProgramTimings {
    std::uint32_t startDelayMs = 100;  // the window's one-shot timer before the operation starts
    std::uint32_t stepPauseMs = 120;   // after a status text, before the next exchange
    std::uint32_t pollPauseMs = 250;   // between poll attempts
};

// The Checks flags of CheckConnectedExpander, tested in this order.
constexpr int kCheckNotCleared = 0x008;       // the node is not cleared
constexpr int kCheckSystemOrCleared = 0x004;  // the model's system code, or a cleared node
constexpr int kCheckSystem = 0x001;           // the model's system code
constexpr int kCheckIsCoordinator = 0x200;    // node number 0
constexpr int kCheckIsRequested = 0x100;      // node number m_nExpander

// A request to the engine. The caller fills the request members, runs the progress window
// (RunProgramDialog, core/ui; the request outlives its window) and looks at how it ended, and at m_bFailed
// or m_nItem where its operation defines them. The window calls OnInitDialog, then OnTimer once, and
// OnDestroy when it closes. All of it runs on the GUI thread.
//
// Runners work on the request members and use the routines below. Each opens the port through a
// connection, shows its steps with SetStatus and ShowProgress, calls PumpDialogMessages and looks at
// m_bCancel at each waiting point, closes the port where it fails and shows its own message there; the
// dispatcher sets g_bLinkBusy around the runner and adds only the success messages and the marks.
// A runner is a member `int CProgramDialog::ProgramExpander()` (in a cprogram_dialog_*.cpp file of its
// own) added to ProgramRunners() in runner_registry.cpp; until then its requests end with Cancel.
//
// A typical runner: ConnectWithOwnOrCnCode, CheckConnectedExpander, its questions, ReconnectIdentified,
// StoreConnectedIdentity, its exchanges through port() (core/link/expander_session.h), then
// FinishProgramming or its own end.
class CProgramDialog {
public:
    explicit CProgramDialog(const ProgramServices& services,
                            const RunnerRegistry& runners = ProgramRunners());
    CProgramDialog(const CProgramDialog&) = delete;
    CProgramDialog& operator=(const CProgramDialog&) = delete;
    ~CProgramDialog();

    // ------------------------------------------------ the request
    SystemModel* m_pModel = nullptr;       // the global model, or a temporary model of the caller
    int m_nExpander = 0;                   // node: 0..15 expander (0 = CN), 16..31 router 0..15
    int m_nParam = 0;                      // device address 1..63 (0 = the node itself), or per operation
    int m_nItem = 0;                       // partition code or key code; operation 22 returns its mask here
    std::uint32_t m_nKeyGroups = 0;        // operation 21: the key-group word, 2 bits per key
    bool m_bQuiet = false;                 // operation 10 on a node: no success message
    CRandomSequence* m_pRandom = nullptr;  // the main window's random sequence (operation 10 re-initialises)
    std::string m_strCaption;              // the window caption
    int m_nOperation = 0;                  // ProgramOperation
    bool m_bFailed = false;                // out: operations 5, 6 and 11
    int m_nResult = -1;                    // out: the runner's result (-1 when none ran)
    std::uint32_t m_nSettingsFlags = 0;    // the program settings' Flags (operation 10 re-initialises)
    bool m_bCancel = false;                // Cancel pressed; cleared at start and by every connection
    bool m_bRemoteDevice = false;          // set by the device runners: the device's expander is reached
                                           // through the CN (SyncDeviceSettings sends that way)

    // ------------------------------------------------ the window's calls
    // The view the routines write to; none attached means nothing is shown.
    void AttachView(OperationView* view);
    // Clears m_bCancel and shows the start texts.
    void OnInitDialog();
    // Runs the operation once and says how the window ends.
    DialogEnd OnTimer();
    // The window's Cancel, Enter, Esc or close box while the operation runs: m_bCancel is set for the
    // runner's next waiting point, and the next wait of the link ends its exchange as cancelled, whether
    // the press was heard in that wait or in the runner's pause before it.
    void PressCancel();
    // A Cancel ended a wait of the link: the operation ends as cancelled (result 10, no link message),
    // whatever its runner made of the exchange it ended.
    bool LinkCancelled() const { return m_bLinkCancelled; }
    // The window closes: the port is closed.
    void OnDestroy();

    // ------------------------------------------------ connection, checks, completion
    // Opens the port, polls (Cancel gives up), logs in and reads the identity and subtype of the expander
    // m_nExpander, or with useCn the CN's codes. The login carries the current code alone: which node
    // answers is not known yet, so no pending code change is sent and the model is not touched.
    // Results: 0 with the port open; 10 port not opened, no answer or cancelled; the login's link result;
    // 2 a failed read-out. The caller stores the bytes with StoreConnectedIdentity once it knows which node
    // answered.
    int ConnectExpander(bool useCn, ConnectionInfo& id);
    // The same for router m_nExpander - 16; a port that does not open gives 1.
    int ConnectRouter(bool useCn, ConnectionInfo& id);
    // A runner's first connection to node m_nExpander: its own code, and when a node other than the CN
    // refuses that (4), the CN's code once the expander's login pause is over. The connection's result;
    // 10 when Cancel ended the pause.
    int ConnectWithOwnOrCnCode(ConnectionInfo& id);
    // Connects again once CheckConnectedExpander has identified the node on the line. Remote: the CN's
    // code. Direct: the code that got in before; when the node's code change is pending, the session is
    // ended first and the login carries the change, whose success alone records the new code and clears
    // the pending mark. The connection's result, or 2 when the session could not be ended (port closed).
    int ReconnectIdentified(bool remote, ConnectionInfo& id);
    // Waits what remains of the login pause of the expander on the line, measured from its refusal, with
    // the seconds left in the status text; false when Cancel was pressed meanwhile.
    bool WaitOutLoginPause();
    // Stores the identity and subtype under the requested node when that node answered or is cleared, under
    // the CN when the CN answered a request for another node (a remote operation), else nowhere.
    void StoreConnectedIdentity(const ConnectionInfo& id, int number, std::uint16_t systemCode);
    // Reads the connected node's identity block: its system code (0xFF00 cleared) and node number
    // (routers 16..31). With flags, each failed check shows its message, closes the port and gives 10;
    // a failed read closes the port and gives 2.
    int CheckConnectedExpander(int flags, std::uint16_t& code, int& number);
    // With the CN connected: the CN knows node n (0: yes; 2 unknown, port closed) and hears it (1 not
    // heard, port left open; 1 also for a failed read, port closed).
    int CheckKnownToCoordinator(int n);
    // Whether an expander of this identity takes a device of this type and subtype; false after its message.
    bool CheckDeviceVersion(std::uint8_t identity, int type, int subtype);
    // Ends the session: 0, or 2 when the expander did not take it; the port is closed either way.
    int FinishProgramming();

    // ------------------------------------------------ another node through the CN's mailbox
    // (cprogram_dialog_mailbox.cpp) Writes count (0..8) bytes into node `nodeAddress`'s settings memory
    // (offset) or RAM (ram). 0 echoed (or count 0); 1 no echo in ten attempts or cancelled; 2 a failed
    // exchange (port closed); 3 the CN did not take the request (port left open).
    int SendRadioPacket(std::uint16_t nodeAddress, std::uint16_t offset, bool ram, int count,
                        std::span<const std::uint8_t> data);
    // Reads count (1..8) bytes of node `nodeAddress` (number m_nExpander) into out. 0 with the data; 1 no
    // answer or cancelled; 2 a failed exchange; 3 not taken. The port is closed on every failure.
    int RequestRadioAnswer(std::uint16_t nodeAddress, std::uint16_t offset, bool ram, int count,
                           std::span<std::uint8_t> out);
    // Whether the last radio write or read gave 1 because Cancel was pressed (not for want of an answer).
    // Such a Cancel also ends the operation as cancelled (result 10), except that the key operations keep
    // their own result for a cancelled wait (5).
    bool RadioCancelled() const { return m_bRadioCancelled; }
    // Hands `command` to device slot m_nParam of expander m_nExpander, directly or through the CN, and
    // waits until it is delivered within the limit of control period `periodIndex` (0..3). 0 delivered;
    // 1 not delivered in time or cancelled; 2 a failed exchange or radio request (port closed).
    int SendRemoteCommand(std::uint8_t command, bool remote, int periodIndex);

    // ------------------------------------------------ node programming (cprogram_dialog_program.cpp)
    // Operation 1 on expander m_nExpander (0..15) or router m_nExpander - 16; the port is closed on return.
    int ProgramExpander();
    int ProgramRouter();
    // Records a programming event (the first five bytes of a log event) in the connected expander's log,
    // as far as its identity takes one: 0, or 2 after a failed exchange (port closed).
    int SendChangeNotice(std::span<const std::uint8_t, 5> event, std::uint8_t identity);

    // ------------------------------------------------ child devices (cprogram_dialog_device.cpp)
    // Operations 1, 2 and 10 on device slot m_nParam of expander m_nExpander, directly or through the CN;
    // the port is closed on return.
    int ProgramRadioDevice();
    int RemoveRadioDevice();
    int ReadRadioDeviceProperties();
    // Carries a change of the device's radio setting bytes to it with remote commands (through the CN when
    // the device's expander is reached that way). 1 when a command was not delivered (the port is closed
    // when its exchange failed); else kSettingsUncarried when a changed bit has no command, else 0. With
    // checkOnly nothing is sent and no link is needed.
    int SyncDeviceSettings(const RadioBytes& newBytes, const RadioBytes& oldBytes, int type, int subtype,
                           bool checkOnly);
    static constexpr int kSettingsUncarried = 2;
    // ------------------------------------------------ reading back and clearing (cprogram_dialog_read.cpp,
    // cprogram_dialog_clear.cpp)
    // Operation 10 on a node: its settings memory into the model, decoded only once all of it was read.
    int ReadExpanderProperties();
    int ReadRouterProperties();
    // Operation 3: the blank image into the node on the line, its code back to the default, a restart.
    int ClearExpander();

    // ------------------------------------------------ system devices (cprogram_dialog_system_device.cpp)
    // Operations 15 and 16 on system device slot m_nParam (0..7) of the CN: its slot and data blocks from
    // the model, or blanks. 0; 1 a connection failed; 2 a check, a write or the notice failed, or the slot
    // names blocks that do not exist (nothing sent); 10 the CN on the line is of another kind.
    int ProgramSystemDevice();
    int RemoveSystemDevice();

    // ------------------------------------------------ the KM-R keypad (cprogram_dialog_keypad.cpp)
    // Operations 18 and 19 with a keypad on the port (header 0xE5, no poll, no login), once the user has
    // opened its synchronisation window. 0; 1 the port did not open; 2 an exchange failed; 10 cancelled.
    // The port is closed on return. The import decodes into the model only once every block was read.
    int ExportToKeypad();
    int ImportFromKeypad();
    // One read of the keypad's identity, without retries: true only for a full answer (status and 8 bytes).
    // `again`: the read before was this same one, so its answer, if late, is as good.
    bool ReadKeypadIdentity(KeypadIdentity& identity, bool again = false);

    // ------------------------------------------------ control commands (cprogram_dialog_control.cpp)
    // One control request through the CN's mailbox to node m_nExpander: operation 4 (m_nParam the action,
    // m_nItem the partition index plus 256 for a local partition), 20 (m_nItem the group mask, m_nParam
    // on), 14 (m_nParam the slot, m_nItem the bypass bit), 5 and 11 (m_nParam the two mode bits), 6.
    // 0 taken; 1 the connection failed; 2 an exchange failed or the PC is not on the CN; 3 the CN did not
    // take the request; 10 the CN does not know the target. The port is closed on return.
    int SendPartitionCommand();
    int SendGroupsCommand();
    int SendSupervisionCommand();
    int SendModeCommand();
    // The CN restarts directly; any other expander by a control request.
    int RestartExpander();
    // Command byte m_nItem to device slot m_nParam of expander m_nExpander, directly or through the CN.
    int RemoteControlDevice();
    // The status bytes of the devices of expander m_nExpander (m_nItem its local partition when read
    // through the CN) into DeviceStatusWords of the services' monitoring tables.
    int ReadChildDevicesStatus();

    // ------------------------------------------------ actuating block keys (cprogram_dialog_keys.cpp)
    // Operation 21: key code m_nItem (0xC0 | n registers key n, 0xE0 | n removes it, 0xE0 alone removes
    // all) to the block in slot m_nParam of expander m_nExpander, then the key's group bits into the
    // block's extension block. Operation 22: the block's registered-key mask into m_nItem. Directly or
    // through the CN. 0 done (the outcome is in the model too); 1 the connection failed; 2 a check or an
    // access failed, or the PC is on another expander; 5 the block did not carry the command out or a
    // wait was cancelled; 10 the CN does not know or hear the block's expander.
    int ProgramTouchMemoryKeys();
    int ExchangeWithKeyModule();

    // ------------------------------------------------ what runners show and how they wait
    void SetStatus(const std::string& text);
    void SetPercentText(const std::string& text);
    // The bar alone, 0..100.
    void SetProgressBar(int percent) { m_view->setProgress(percent); }
    // "p%" in the percentage text, the bar at p, and a repaint.
    void ShowProgress(int percent);
    void Refresh();
    // Keeps the window alive; a Cancel pressed meanwhile has set m_bCancel when this returns.
    void PumpDialogMessages();
    // Waits on the clock; a wait of 120 ms or more pumps the window as it goes, so that it stays painted
    // and a Cancel is heard (m_bCancel set; the runner looks at it at its next point).
    void Wait(std::uint32_t ms);
    // The pause after a status text (120 ms).
    void StepPause();

    ProgramServices& services() { return m_services; }
    CComPort& port() { return m_services.port; }
    MessageService& messages() { return m_services.messages; }
    SystemModel& model() { return *m_pModel; }
    ProgramTimings& timings() { return m_timings; }

    // The LonWorks link objects of the request; they are built with it and never opened.
    COpenLDV& ldvLink() { return *m_ldvLink; }
    COpenLDVreceiver& ldvReceiver() { return m_ldvReceiver; }

private:
    DialogEnd Conclude(int result);
    // A press the runner has not dealt with yet: m_bCancel still set since it.
    bool CancelPressPending() const { return m_bCancel && m_nCancelPresses != m_nPressesSettled; }
    void ShowSuccess(const char* text);
    void MarkNodeProgrammed();
    void MarkDeviceProgrammed();
    void MarkNodeCleared();

    // Which codes a connection's login carries: the node's own, the CN's, or the code that got in last
    // with the node's new code.
    enum class LoginCodes { Own, Cn, Change };
    struct NodeCodes {
        AccessCodeBytes& code;
        AccessCodeBytes& newCode;
        std::uint32_t& state;  // the code-change-pending bit
    };

    int Connect(bool router, LoginCodes codes, ConnectionInfo& id);
    int LoginForConnection(LoginCodes codes);
    NodeCodes nodeCodes();
    bool PollForConnection(const char* failureText);
    void StoreIdentity(int node, const ConnectionInfo& id);
    void ShowError(const std::string& text, const char* caption);

    ProgramServices m_services;
    const RunnerRegistry& m_runners;
    ProgramTimings m_timings;
    bool m_bCnCodeGotIn = false;  // the last login that succeeded used the CN's code
    bool m_bRadioCancelled = false;
    // Cancel presses the window has forwarded; the link's waits tell by them a press from m_bCancel, which
    // runners also set themselves to leave a loop.
    int m_nCancelPresses = 0;
    // The presses m_bCancel has been seen clear after: the runner has dealt with them (a connection, a
    // radio request or a wait that starts afresh clears it). A later press with m_bCancel still set is
    // pending, and ends the next wait of the link.
    int m_nPressesSettled = 0;
    bool m_bLinkCancelled = false;
    bool m_bRadioCancelHeard = false;  // a radio request or a command's delivery was ended by Cancel
    int m_nClearedNode = -1;           // the node a clearing actually cleared (the one on the line)
    OperationView* m_view;
    NullOperationView m_nullView;
    // The receiver holds a share of the link, so the link outlives it whatever the order they go in.
    std::shared_ptr<COpenLDV> m_ldvLink;
    COpenLDVreceiver m_ldvReceiver;
};

// "PC is connected with device: ..." when the identity's kind does not belong to expander type `type`
// (kinds 1 and 5 are the family of type 0); empty when it does.
std::string ExpanderKindMismatch(std::uint8_t identity, int type);

// What a sheet or a programming shows for a system device (1..8) whose slot names blocks past block 21.
std::string SystemDeviceBlocksBeyondText(int device);

// "%2.0f min %2.0f sec" of whole minutes and seconds, or "%2.0f sec." below a minute.
std::string FormatProgressTime(double seconds);

// "Completed ... out of ...": what a wait on a child device shows of its elapsed time and its limit.
std::string FormatCompletedText(double elapsed, double limit);

// How long a child device of control period index 0..3 may take to pick up a command, in seconds.
int CommandLimitSeconds(int periodIndex);

}  // namespace vessari
