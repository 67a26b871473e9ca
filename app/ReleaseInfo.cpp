/*
 * Defines the release texts as constant character arrays in static storage. The header has to be
 * included here: a const array at namespace scope has internal linkage in C++ unless an extern
 * declaration comes first.
 */
#include "app/ReleaseInfo.h"

const char VarkoReleaseNumber[] = "0.7.11";

const char VarkoNotice[] = "Copyright (c) the Varko developers. All rights reserved.\n";

// Adjacent literals are joined into one string, so each line carries its own newline and a blank
// line is a literal with nothing else. The heading repeats the value of VarkoReleaseNumber as
// plain text; a new number has to be entered in both places.
const char VarkoReleaseNotes[] =
    "Varko release notes\n"
    "===================\n"
    "\n"
    "Release 0.7.11\n"
    "--------------\n"
    "- Saving a DOF file keeps what the tree does not show: the blend-effect\n"
    "  maps, material texture index maps and include records of the opened\n"
    "  file are written back, and their sysvars are counted.\n"
    "- Opening a DOF file never merges the files it includes; their records\n"
    "  stay for the next save.\n"
    "- Exit asks before unsaved changes are lost.\n"
    "- A file is replaced only once it is written completely; names ending\n"
    "  in .gz or .Z are written compressed.\n"
    "- Open Model reads the model file once and keeps the previous model,\n"
    "  tree and body list when the new one cannot be loaded.\n"
    "- Convert to Simple on a combination without terms gives a transform\n"
    "  driven by no sysvar.\n"
    "- Renumber SysVar Ids never merges two ids and leaves ids below 1 alone.\n"
    "- Typed body ids and sysvar ids are limited to 1,000,000.\n"
    "\n"
    "The DOF tree\n"
    "------------\n"
    "- View > Hierarchy nests the body maps by the model's body hierarchy.\n"
    "- Rows can be dragged with the middle button to reorder the transforms\n"
    "  of a body or the terms of a combination.\n"
    "- Tools > Add Body Maps adds body maps for many bodies at once, each\n"
    "  with simple transforms in a chosen order and new sysvar ids.\n";
