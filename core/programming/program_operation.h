// The engine's operation codes, the runners they select and the results the runners return.
#pragma once

namespace vessari {

// `CProgramDialog::m_nOperation`. Codes 7, 8, 12, 13 and any other end the window with Cancel at once.
enum ProgramOperation : int {
    PROG_OP_PROGRAM = 1,
    PROG_OP_REMOVE = 2,
    PROG_OP_CLEAR = 3,
    PROG_OP_PARTITION = 4,
    PROG_OP_POWER_CONTROL = 5,
    PROG_OP_RESTART = 6,
    PROG_OP_REMOTE_CONTROL = 9,
    PROG_OP_READ = 10,
    PROG_OP_LEVELS_MODE = 11,
    PROG_OP_SUPERVISION = 14,
    PROG_OP_PROGRAM_SYSDEV = 15,
    PROG_OP_REMOVE_SYSDEV = 16,
    PROG_OP_READ_STATUS = 17,
    PROG_OP_KEYPAD_EXPORT = 18,
    PROG_OP_KEYPAD_IMPORT = 19,
    PROG_OP_GROUPS = 20,
    PROG_OP_TM_KEYS = 21,
    PROG_OP_TM_COMMAND = 22,
};

// Results of the runners and of the connection and check routines. Other link results (Exchange's 3..6)
// can also come back from a failed login.
constexpr int kRunOk = 0;
constexpr int kRunConnectFailed = 1;   // a failed login, or a router connection whose port did not open
constexpr int kRunExchangeFailed = 2;  // an exchange or a connection read-out failed
constexpr int kRunNotTaken = 3;        // the expander did not take a command
constexpr int kRunKeyWaitFailed = 5;   // a wait of the actuating-block key operations failed or was cancelled
constexpr int kRunStopped = 10;  // port not opened, no poll answer, a check failed, declined or cancelled

// The operations the dispatcher runs, one per runner of the engine.
enum class ProgramRunner {
    ProgramExpander,
    ProgramRouter,
    ProgramRadioDevice,
    RemoveRadioDevice,
    ClearExpander,
    SendPartitionCommand,
    SendModeCommand,
    RestartExpander,
    RemoteControlDevice,
    ReadExpanderProperties,
    ReadRouterProperties,
    ReadRadioDeviceProperties,
    SendSupervisionCommand,
    ProgramSystemDevice,
    RemoveSystemDevice,
    ReadChildDevicesStatus,
    ExportToKeypad,
    ImportFromKeypad,
    SendGroupsCommand,
    ProgramTouchMemoryKeys,
    ExchangeWithKeyModule,
};
constexpr int kProgramRunnerCount = static_cast<int>(ProgramRunner::ExchangeWithKeyModule) + 1;

}  // namespace vessari
