#include "model/ZaModelFileSave.h"

#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "base/ZtSafeFileWriter.h"

#include <vector>

bool ZaSaveModelFile(const char* path, const std::function<bool(std::ostream&)>& write) {
    if (!path || !ZtCheckWritable(path)) {
        ZtError("Unable to open '%s'.", path ? path : "");
        return false;
    }
    bool opened = false;
    ZtErrorState replacing;
    const bool saved = ZtReplaceFile(
        path,
        [&](std::ostream& os) {
            opened = true;
            return write(os);
        },
        &replacing);
    if (saved)
        return true;
    // The replacement's reasons, oldest first; its own closing line gives
    // way to the model file's.
    std::vector<const ZtErrorMessage*> chain;
    for (const ZtErrorMessage* m = replacing.message(); m; m = m->next())
        chain.push_back(m);
    for (size_t i = chain.size(); i-- > 1;) {
        if (chain[i]->isWarning())
            ZtGlobalErrorState.pushWarning(chain[i]->text());
        else
            ZtGlobalErrorState.pushError(chain[i]->text());
    }
    ZtError(opened ? "Unable to write '%s'." : "Unable to open '%s'.", path);
    return false;
}
