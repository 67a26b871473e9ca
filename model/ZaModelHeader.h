// The header that both generations of model files share: the type name
// "Zelk Graphic Model File" and "v" with the version, 1.00 up to 2.00
// (below 2.00 the version-1 records follow, at 2.00 the keyword sections).
#pragma once

#include <iosfwd>

// Reads the two header lines; the version (when given) receives the
// number. False after the header's message on the global error state.
bool ZaReadModelHeader(std::istream& is, float* version);
// The same on a file by path (plain, or .gz and .Z through the compressed
// streams; a missing plain name is tried with those endings); "Unable to
// open '%s'." when it cannot be opened.
bool ZaReadModelHeader(const char* path, float* version);

// Which header a reader takes: any version from 1.00 to 2.00 (a model and
// the editor's drawable model read both generations), or 2.00 alone (model
// data reads only the keyword sections).
enum class ZaModelHeaderKind { AnyVersion, Version2 };

// Reads the header as the reader of kind takes it. False after the
// header's message and "File is not a valid <model file id>." on the
// global error state.
bool ZaReadModelStart(std::istream& is, ZaModelHeaderKind kind, float* version);
