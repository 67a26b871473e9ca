// The shortcut file: the keys of the keyboard shortcut table (ZwShortCuts.h)
// kept across runs, one block per function in the tagged syntax:
//
//   Zelk Short Cut File               the file id (or the alternate id)
//   v1.00
//   SHORT_CUT {
//     FUNCTION: "Save"                '"' and '\' are written escaped with '\'
//     KEY: "S"                        the key's label; no KEY: no shortcut
//     MODIFIERS {                     two or three bits: Shift, Control, Alt
//       KEY: "Shift"
//       KEY: "Control"
//     }
//   }
//   SHORT_CUT {
//     FUNCTION: "Help"
//     KEY: "F1"
//     MODIFIER: "Alt"                 one bit: a single MODIFIER line
//   }
//
// Tags and modifier words are read in any letter case; MODIFIER lines add
// up. Reading changes only the keys of the table (a later entry with the
// same combination takes it from an earlier one) and only when the whole
// file reads without error; the widgets show the new keys after an install.
// The defaults and the keep flags are not stored.
#pragma once

#include "base/ZtStr.h"

#include <istream>
#include <ostream>

// Report through the global error state.
void ZwSaveShortCuts(const ZtStr& path);
void ZwLoadShortCuts(const ZtStr& path);
// True when the file can be opened and its header is valid.
bool ZwCheckShortCutFile(const ZtStr& path);
// The id that replaces "Zelk Short Cut File" in the header, written and
// required from now on.
void ZwSetShortCutFileId(const ZtStr& id);

// The format on streams.
bool ZwWriteShortCuts(std::ostream& os);
bool ZwReadShortCuts(std::istream& in);
