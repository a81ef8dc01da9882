// Adding and removing the central node, expanders and routers, with their capacity rules and questions.
#pragma once

#include <cstdint>

#include "core/model/random_sequence.h"
#include "core/model/system_model.h"
#include "editor/node_editor_ui.h"
#include "platform/message_service.h"

namespace vessari {

// Free node numbers as a bit mask.
std::uint16_t FreeExpanderMask(const SystemModel& m);
std::uint16_t FreeRouterMask(const SystemModel& m);

// The lowest branch 1-3 of the static parent at `parentAddress` that no present expander takes, or 0.
int FreeBranch(const SystemModel& m, std::uint32_t parentAddress);

// Why a new expander cannot hang under this parent, or nullptr when it can.
const char* AddExpanderRefusal(const SystemModel& m, std::uint32_t parentAddress);

// Why this expander cannot be removed (nodes that hang on it), or nullptr when it can.
const char* RemoveExpanderRefusal(const SystemModel& m, std::uint32_t address, int n);

// Gives the numbers free at the start (`freeAtStart`), from i upward and below `limit`, the configuration
// of new expander i: at most `quantity` of them, i included. In static routing the copy's link code 0 is
// the parent's link code of `branch`.
void ReplicateNewExpander(SystemModel& m, int i, int quantity, std::uint16_t freeAtStart, int limit,
                          std::uint32_t parentAddress, int branch);

// The same for routers: the first `quantity` routers free at the start, from r upward, get r's record.
void ReplicateNewRouter(SystemModel& m, int r, int quantity, std::uint16_t freeAtStart);

class NodeEditor {
public:
    NodeEditor(SystemModel& m, CRandomSequence& random, std::uint32_t settingsFlags, MessageService& messages,
               NodeEditorUi& ui);

    void AddCentralNode();
    // `parentData` is the tree item data of the parent.
    void AddExpander(std::uint32_t parentData);
    void AddRouter();
    void RemoveExpander(std::uint32_t address);
    void RemoveRouter(std::uint32_t address);

private:
    void refuse(const char* text);
    void markCnChanged();
    // The removal's clearing question and, on Yes, the clearing. False when the removal ends here.
    bool offerClearing(const char* question, int node, const std::string& caption);

    SystemModel& m_model;
    CRandomSequence& m_random;
    std::uint32_t m_settingsFlags;
    MessageService& m_messages;
    NodeEditorUi& m_ui;
};

}  // namespace vessari
