// Opening a model file by path: the one road both readers of one take
// (ZaModel::read(path) and ZaModelData::readFile), so that where a model's
// text comes from is found in one place. The reader itself only gets a
// stream, the key the model-data cache knows the file by, and what the
// cache holds for it.
#pragma once

#include "base/ZtStr.h"
#include "model/ZaModelHeader.h"

#include <functional>
#include <istream>

class ZaModelData;
struct ZtIncludeChain;

// The memory a model file's reader holds besides the text, per byte of the
// text, while the text is held: the records read from it (model data for
// version 2, the body-level model for version 1). Measured as the peak a
// reader reached over files of one kind of record, in bytes a byte of the
// text: MATERIAL_GROUP blocks 18.6, SLIDERS 16.8, MATERIAL records 12.7,
// version-1 bodies 9.2, any geometry 4.1 at most. It bounds the check
// before a plain file is read and the text decoded from a compressed one;
// what is built from the records afterwards (a model, a graphic model) is
// held to the memory available by the read's fence instead
// (ZtReadRefusingMemory), since its size per byte of text depends on the
// content (a bone line builds 2 KB).
inline constexpr double ZaModelTextBuiltPerByte = 20.0;

// A model file opened for its reader.
struct ZaOpenedModelFile {
    std::istream& text;                     // from the header on
    const ZtStr& cacheKey;                  // the name opened (ZtCompOpenedName)
    const ZtStr& directory;                 // relative texture and include names start here
    const ZaModelData* cached;              // the cache's copy of the file, or null
    const std::function<void()>& textDone;  // lets a plain file's text go once it is read
};

// Opens path for read and hands it over:
// 1. a name that exists must be a regular file (or a directory, which the
//    stream refuses with its own reason);
// 2. link starts under parent (null for the file read first), which refuses
//    a file including itself and a chain too deep or too long;
// 3. the compressed-file stream opens the file (a missing plain name is
//    also tried with ".gz" and ".Z");
// 4. the installed model-data cache is asked once, under the name opened;
// 5. a plain file the cache does not hold is read whole into memory, so
//    that its large sections are read where they stand (ZtReadWhole): its
//    header is judged first, as the reader of kind takes it, so that a file
//    of any size that is no model is refused at once; then a file whose
//    text and what the reader builds from it (builtPerByte bytes per byte
//    of text, at the reader's peak) would not fit the memory available is
//    refused before it is read; a compressed file is read as it is
//    decoded, its text bounded the same way as it comes
//    (ZtCompIFStream::limitDecodedText); a read the system refuses
//    (reported by the stream with its reason) ends the file here, and so
//    does an empty file ("File \"<path>\" is empty.");
// 6. read gets the text; then the file is closed, and a decoding command
//    that failed (a damaged compressed file) is an error;
// 7. afterClose (when given) runs when no error was added so far: the
//    includes are read there, once this file is no longer open.
// wasOpened (when given) tells whether step 3 opened the file. discard
// (when given) lets go of what read filled when memory runs out, before the
// memory is given back (ZtReadRefusingMemory).
// "Unable to open '<path>'." follows a file that could not be opened,
// "Unable to read '<path>'." any later error but a file that gave no text
// to judge (ZtCompIFStream::closeRead): its one report stands alone, what
// the reader found wrong with a text cut short taken back. The result is
// whether no error was added.
bool ZaReadModelFile(const char* path, ZaModelHeaderKind kind, double builtPerByte,
                     ZtIncludeChain& link, const ZtIncludeChain* parent,
                     const std::function<void(const ZaOpenedModelFile&)>& read,
                     const std::function<void()>& afterClose = {}, bool* wasOpened = nullptr,
                     const std::function<void()>& discard = {});
