#include "fuzz/support/ModelFuzz.h"

#include "base/ZtErrorState.h"
#include "fuzz/support/FuzzSupport.h"
#include "model/ZaModel.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <sstream>

namespace vfuzz {

bool namesFilesElsewhere(const std::string& bytes) {
    if (bytes.find_first_of("/$~") == std::string::npos)
        return false;
    std::string upper(bytes);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper.find("INCLUDE") != std::string::npos;
}

bool inScratchDir(const std::function<bool()>& read) {
    // The fuzzer and the replay name their own files relatively: the
    // working directory changes only for the read.
    static const int home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (home < 0 || ::chdir(scratchDir().c_str()) != 0)
        fail("cannot enter the scratch directory");
    const bool ok = read();
    if (::fchdir(home) != 0)
        fail("cannot return to the working directory");
    return ok;
}

std::string v1TextOf(const ZaModel& model) {
    std::ostringstream out;
    const bool ok = model.writeV1(out);
    ZtGlobalErrorState.clear();
    return ok ? out.str() : std::string();
}

}  // namespace vfuzz
