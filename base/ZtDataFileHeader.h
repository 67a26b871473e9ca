// The header every data file starts with: a line holding the file's type name
// (its id), then "v" and the version:
//
//   Halvern Directory History File
//   v1.00
//
// Most formats accept any version whose whole part equals the application's
// (1.00 to 1.99 for version 1). The graphic formats (scaling and model files)
// read the "v" as a word of its own and name their accepted versions exactly.
#pragma once

#include "base/ZtErrorState.h"
#include "base/ZtStr.h"

#include <cstdint>
#include <cstdio>
#include <istream>
#include <ostream>

extern const char* const ZtMappingFileId;            // "Zelk Graphic Mapping File"
extern const char* const ZtSysVarFileId;             // "Zelk System Variable File"
extern const char* const ZtSysVarBinaryFileId;       // "Zelk System Variable File Binary"
extern const char* const ZtSysVarPredictionFileId;   // "Zelk System Variable Prediction File"
extern const char* const ZtDirHistoryFileId;         // "Halvern Directory History File"
extern const char* const ZtDirConfigFileId;          // "Halvern Directory Configuration File"
extern const char* const ZtShortCutFileId;           // "Zelk Short Cut File"
extern const char* const ZtScalingFileId;            // "Zelk Graphic Scaling File"
extern const char* const ZtModelFileId;              // "Zelk Graphic Model File"

// ---------------------------------------------------------------------------
// The common convention

// What the writer leaves on the stream: its own format (Restore), or fixed
// notation with two decimals for the numbers that follow (LeaveFixed).
enum class ZtHeaderStreamFormat { Restore, LeaveFixed };

// The id line, then "v" and the version with the given decimals. A failed
// stream adds "Unable to write data file id." or "Unable to write data file
// version." to es and gives false.
bool ZtWriteDataFileHeader(std::ostream& os, const char* id, double version,
                           ZtErrorState& es = ZtGlobalErrorState,
                           ZtHeaderStreamFormat after = ZtHeaderStreamFormat::Restore,
                           int decimals = 2);

// The two steps of the reader, for formats that tell several ids apart.
// The first line, at most 80 characters ("Error reading file.").
bool ZtReadDataFileIdLine(std::istream& in, ZtStr* line, ZtErrorState& es = ZtGlobalErrorState);
// Skips one character (the "v") and reads the version; its whole part must
// equal that of appVersion. The rest of the version line stays in the stream.
bool ZtReadDataFileVersion(std::istream& in, double appVersion, float* version,
                           ZtErrorState& es = ZtGlobalErrorState);

enum class ZtHeaderIdTest { StartsWith, WholeLine };

// Both steps; the first line must start with (or equal) the id, else
// "Invalid datafile header id.". version may be null. On failure,
// faultLine (when given) is the line of the step that failed, the id's or
// the version's (ZtStreamLine; 0 when the stream cannot tell).
bool ZtReadDataFileHeader(std::istream& in, const char* id, double appVersion, float* version,
                          ZtErrorState& es = ZtGlobalErrorState,
                          ZtHeaderIdTest test = ZtHeaderIdTest::StartsWith,
                          int64_t* faultLine = nullptr);
// The same check through C stdio, as the mapping file's check by path does:
// the first line is read into 31 bytes (at most 30 characters, the rest of a
// longer line is left for the version read) and a failed read gives "Unable
// to read file.".
bool ZtReadDataFileHeader(FILE* f, const char* id, double appVersion, float* version,
                          ZtErrorState& es = ZtGlobalErrorState);

// ---------------------------------------------------------------------------
// The graphic formats
//
//   scaling file   v1.00 written, exactly 1.00 read, rest of the version line skipped
//   model file     v1.30 written, 1.00 through 2.00 read (version 1 records)
//   model file     v2.00 written, exactly 2.00 read (version 2 keyword sections)

enum class ZtGraphicFileHeader { Scaling, ModelV1, ModelV2 };

bool ZtWriteGraphicFileHeader(std::ostream& os, ZtGraphicFileHeader kind,
                              ZtErrorState& es = ZtGlobalErrorState);
// The first line (at most 79 characters, "Unable to read from file."), the
// "v" after white space ("Unable to read version identifier.", "Version
// identifier not found."), the version number and its range.
bool ZtReadGraphicFileHeader(std::istream& in, ZtGraphicFileHeader kind, float* version,
                             ZtErrorState& es = ZtGlobalErrorState);
