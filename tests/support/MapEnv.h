// An environment object over a map, for tests of code that reads variables
// through ZtAbstractEnv: no process state is touched, and what the code
// exports is recorded in order.
#pragma once

#include "base/ZtDirLayout.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace vtest {

class MapEnv : public ZtAbstractEnv {
public:
    MapEnv() = default;
    explicit MapEnv(std::map<std::string, std::string> v) : vars(std::move(v)) {}
    char* getenv(const char* name) override {
        auto it = vars.find(name);
        return it == vars.end() ? nullptr : ::strdup(it->second.c_str());
    }
    void setenv(const char* name, const char* value) override {
        vars[name] = value;
        exported.push_back(std::string(name) + "=" + value);
    }

    std::map<std::string, std::string> vars;
    std::vector<std::string> exported;  // "NAME=value", oldest first
};

}  // namespace vtest
