#include "model/ZaV1Text.h"

#include "base/ZtErrorState.h"

#include <cmath>
#include <istream>
#include <ostream>

std::ostream& operator<<(std::ostream& os, ZaV1Float f) {
    if (std::isinf(f.value))
        return os << (f.value > 0 ? "1e+39" : "-1e+39");
    return os << f.value;
}

bool ZaReadFloats(std::istream& is, float* out, int n) {
    double v[4];
    for (int i = 0; i < n; ++i)
        if (!(is >> v[i]))
            return false;
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<float>(v[i]);
    return true;
}

bool ZaReadPoint(std::istream& is, ZtPoint& p) {
    float v[3];
    if (!ZaReadFloats(is, v, 3))
        return false;
    p = ZtPoint(v[0], v[1], v[2]);
    return true;
}

bool ZaReadInt(std::istream& is, int& out) {
    int v = 0;
    if (!(is >> v))
        return false;
    out = v;
    return true;
}

bool ZaReadElementHead(std::istream& is, int& bodyId, int& materialId, int& count,
                       const char* countMessage) {
    if (!ZaReadInt(is, bodyId)) {
        ZtError("Unable to read body id.");
        return false;
    }
    if (!ZaReadInt(is, materialId)) {
        ZtError("Unable to read material id.");
        return false;
    }
    if (!ZaReadInt(is, count)) {
        ZtError("%s", countMessage);
        return false;
    }
    if (count < 0) {
        ZtError("Invalid number of vertices (%d).", count);
        return false;
    }
    return true;
}
