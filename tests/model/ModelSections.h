// Sections of version-2 model files written out for tests: a body, a
// material, an include.
#pragma once

#include <string>

namespace vtest {

// A BODY section at the origin; an id below 0 writes no ID.
inline std::string bodySection(const char* name, const char* parent, int id = -1,
                               const char* translation = "0 0 0") {
    std::string s = std::string("BODY {\n  NAME: ") + name + "\n";
    if (id >= 0)
        s += "  ID: " + std::to_string(id) + "\n";
    return s + "  COORDINATE_SYSTEM {\n    TRANSLATION: " + translation +
           "\n    ROTATION: 0 0 0 Z Y X\n  }\n  PARENT_NAME: " + parent + "\n}\n";
}

// A MATERIAL section with a diffuse colour and the extra entries given.
inline std::string materialSection(const char* name, const char* extra = "",
                                   const char* diffuse = "0.5 0.5 0.5") {
    return std::string("MATERIAL {\n  NAME: ") + name + "\n  DIFFUSE: " + diffuse + "\n" + extra +
           "}\n";
}

inline std::string includeSection(const std::string& file, int offset = 0,
                                  const char* suffix = nullptr) {
    std::string s = "INCLUDE {\n  FILE_NAME: " + file + "\n";
    if (offset)
        s += "  BODY_ID_OFFSET: " + std::to_string(offset) + "\n";
    if (suffix)
        s += std::string("  BODY_NAME_SUFFIX: ") + suffix + "\n";
    return s + "}\n";
}

}  // namespace vtest
