#include "base/ZtPathVariables.h"

#include "base/ZtDirLayout.h"
#include "base/ZtFiles.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool endsName(char c) {
    return c == '\0' || c == '/' || c == ' ' || c == '\t' || c == '\f' || c == '\n';
}

int lengthWithoutTrailingSlashes(const char* s, int n) {
    while (n > 0 && s[n - 1] == '/') --n;
    return n;
}

// Expands from left to right. A value put in place is searched again, so a
// value may itself hold references; a reference that comes out of the
// value of the same variable (directly or through others) would never end
// and is left as written. References to variables that are not set stay as
// written.
ZtStr& expand(ZtStr& s, ZtAbstractEnv* env, bool stripSlashes) {
    if (s.isNull()) return s;
    ZtSystemEnv systemEnv;
    if (!env) env = &systemEnv;
    struct Expansion {
        int end;     // one past the value put in place
        ZtStr name;  // the variable it came from
    };
    std::vector<Expansion> open;  // the expansions around the search position
    int pos = 0;
    for (;;) {
        const char* t = s.chars();
        const char* dollar = std::strchr(t + pos, '$');
        if (!dollar) break;
        pos = static_cast<int>(dollar - t);
        while (!open.empty() && open.back().end <= pos) open.pop_back();
        int nameEnd = pos + 1;
        while (!endsName(t[nameEnd])) ++nameEnd;
        ZtStr name(t + pos + 1, nameEnd - pos - 1);
        bool cyclic = false;
        for (const Expansion& e : open) cyclic = cyclic || e.name == name;
        char* value = (cyclic || name.length() == 0) ? nullptr : env->getenv(name.chars());
        if (!value) {
            ++pos;
            continue;
        }
        int n = static_cast<int>(std::strlen(value));
        if (stripSlashes) n = lengthWithoutTrailingSlashes(value, n);
        value[n] = '\0';
        int delta = n - (nameEnd - pos);
        s.replace(pos, nameEnd - pos, value);
        std::free(value);
        for (Expansion& e : open) e.end += delta;
        open.push_back({pos + n, name});
    }
    return s;
}

}  // namespace

ZtStr& ZtStr::expandVariables(ZtAbstractEnv* env) { return expand(*this, env, false); }

ZtStr& ZtStr::expandPathVariables(ZtAbstractEnv* env) { return expand(*this, env, true); }

ZtStr ZtStr::expandedVariables(const ZtStr& s, ZtAbstractEnv* env) {
    ZtStr copy(s);
    return copy.expandVariables(env);
}

ZtStr ZtExpandPath(const ZtStr& str, ZtAbstractEnv* env) {
    ZtStr copy(str);
    return copy.expandPathVariables(env);
}

bool ZtStr::contractVariable(const ZtStr& varName, ZtAbstractEnv* env) {
    if (isNull()) return false;
    ZtStr value = ZtGetEnvStr(varName.chars(), env);
    if (value.isNull()) return false;
    int n = lengthWithoutTrailingSlashes(value.chars(), static_cast<int>(value.length()));
    const char* t = chars();
    if (length() < n || std::strncmp(t, value.chars(), static_cast<size_t>(n)) != 0 ||
        (t[n] != '\0' && t[n] != '/'))
        return false;
    const char* rest = t + n;
    while (*rest == '/') ++rest;
    ZtStr ref = ZtStr("$") + varName;
    *this = *rest ? ZtJoinPath(ref, rest) : ref;
    return true;
}

ZtStr ZtContractVariable(const ZtStr& path, const ZtStr& varName, ZtAbstractEnv* env, bool* done) {
    ZtStr copy(path);
    bool did = copy.contractVariable(varName, env);
    if (done) *done = did;
    return copy;
}

ZtStr ZtContractVariable(const ZtStr& path, const ZtStr& varName, bool* done) {
    return ZtContractVariable(path, varName, nullptr, done);
}
