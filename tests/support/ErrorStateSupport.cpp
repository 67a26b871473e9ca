/*
 * Turns an error state's linked messages into plain strings that tests can compare.
 */
#include "tests/support/ErrorStateSupport.h"

#include <vector>

namespace vtest {

std::string messagesOf(const ZtErrorState& es) {
    std::vector<const ZtErrorMessage*> newestFirst;
    // The chain runs from newest to oldest, so it is collected first and then walked backwards.
    for (const ZtErrorMessage* m = es.message(); m; m = m->next())
        newestFirst.push_back(m);
    std::string s;
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it)
        s += std::string((*it)->isWarning() ? "WARNING: " : "") + (*it)->text().chars() + "\n";
    return s;
}

std::string newestMessage(const ZtErrorState& es) {
    return es.message() ? es.message()->text().chars() : "";
}

}  // namespace vtest
