// The checks the DOF-file targets share.
#pragma once

#include <string>

class ZaMapping;

namespace vfuzz {

// The document's DOF text; empty when the writer refused it.
std::string dofText(const ZaMapping& doc);

// Reads text as a DOF file from a stream (includes not loaded) into doc;
// true when the read added no error. A document that was read must write
// out, read back, and from then on write the same text.
bool readDofChecked(const std::string& text, ZaMapping& doc);

}  // namespace vfuzz
