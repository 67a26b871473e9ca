/*
 * Checks the path before write can run, then passes ZtSaveFile's result straight back.
 */
#include "model/ZaModelFileSave.h"

#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "base/ZtSafeFileWriter.h"

bool ZaSaveModelFile(const char* path, const std::function<bool(std::ostream&)>& write) {
    // Null is tested first, so ZtCheckWritable never receives it.
    if (!path || !ZtCheckWritable(path)) {
        ZtError("Unable to open '%s'.", path ? path : "");
        return false;
    }
    return ZtSaveFile(path, write);
}
