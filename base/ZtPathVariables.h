// Environment variables in path texts: files name paths under the data
// directory as "$" + a variable name + the rest, written contracted and read
// expanded, so that they stay valid when the data directory moves. The
// in-place forms are members of ZtStr (expandVariables, expandPathVariables,
// contractVariable); these are the copying forms.
#pragma once

#include "base/ZtStr.h"

class ZtAbstractEnv;

// A copy of str with its $NAME references expanded, the trailing '/'
// characters of each value removed; env null: the process environment.
ZtStr ZtExpandPath(const ZtStr& str, ZtAbstractEnv* env = nullptr);
// A copy of path with ZtStr::contractVariable applied; *done (when given)
// tells whether it applied.
ZtStr ZtContractVariable(const ZtStr& path, const ZtStr& varName, ZtAbstractEnv* env,
                         bool* done = nullptr);
ZtStr ZtContractVariable(const ZtStr& path, const ZtStr& varName, bool* done = nullptr);
