// The actuating block's group actions: what a single or double touch of a key of each of the four key
// groups does, eight rows in bytes 6-25 of its extension block, with their list texts.
#pragma once

#include <string>
#include <vector>

#include "editor/stroke_actions.h"

namespace vessari {

// Row r = 2 (group - 1) + t, t = 0 single touch, 1 double touch.
constexpr int kGroupActionRows = 8;

// "1  *", "    **", "2  *" ... in the list; "TM of group 1 - single touch ('*')" ... in the dialog.
const char* GroupActionRowName(int r);
std::string GroupActionCaption(int r);

// Row r's action and parameters as the stroke dialog edits them, and the dialog's result written back.
Stroke OpenGroupAction(ConstStrokeBlock block, int r);
void WriteGroupAction(StrokeBlock block, int r, const Stroke& s);

// The list row: name, action, "1".."16", "Ostra", "Relay".
std::vector<std::string> GroupActionRowTexts(ConstStrokeBlock block, int r);

}  // namespace vessari
