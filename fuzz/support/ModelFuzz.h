// Helpers shared by the fuzz targets of the body-level model: a read that
// keeps relative INCLUDE names inside the scratch directory, the model's
// version-1 text as a fingerprint of what was read, and the fingerprints
// a save must keep (body tree, materials) with the checks of one save.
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

// The bodies below body 0, one line each in id order: id, parent id and the
// name with blanks as '_' (as both readers give it back).
std::string bodyTreeOf(const ZaModel& model);
// The materials in order as a version-1 file keeps them: id, the name as
// the writer gives it, the texture file names.
std::string v1MaterialsOf(const ZaModel& model);

// Saves the model as version 2 to a scratch file that held other bytes:
// either the save is refused with an error and the file is left as it was,
// or it reads back without an error (as model data and as a model) with the
// same body tree and the same material names and texture paths.
void checkV2Save(const ZaModel& model);
// The same for a version-1 save into memory: refused with an error, or read
// back with the same body tree and materials.
void checkV1Save(const ZaModel& model);

}  // namespace vfuzz
