// Must not compile: std::string keeps short texts inside the object, so a
// bitwise move by realloc would leave it pointing at freed memory.
#include "base/ZtArray.h"

#include <string>

int main() {
    ZtDArray<std::string> a;
    a.append("text");
    return a.count;
}
