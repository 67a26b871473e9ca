// Helpers shared by the fuzz targets of the body-level model: a read that
// keeps relative INCLUDE names inside the scratch directory, and the
// model's version-1 text as a fingerprint of what was read.
#pragma once

#include <functional>
#include <string>

class ZaModel;

namespace vfuzz {

// True when the input could make a model file name a file outside the
// scratch directory: it holds an INCLUDE section (in any letter case) and a
// '/', '$' or '~' anywhere.
bool namesFilesElsewhere(const std::string& bytes);

// Runs read with the scratch directory as the working directory, so that
// relative names (INCLUDE sections) are looked for there; its result.
bool inScratchDir(const std::function<bool()>& read);

// The model as a version-1 file; empty when the writer refused it.
std::string v1TextOf(const ZaModel& model);

}  // namespace vfuzz
