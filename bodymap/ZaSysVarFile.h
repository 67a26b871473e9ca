// The sysvar files that store a motion: the text and binary forms with their
// shared header, the single-frame prediction form, and the helpers that read
// a file's header, counts or frame ids without reading its values. The
// motion's own read and write members (ZaMotion.h) sit on top of these.
// Every reader takes a stream; the path forms open the file through the
// compressed-file streams. Messages go to the global error state unless an
// error state is passed.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtErrorState.h"
#include "bodymap/ZaMotion.h"

#include <iosfwd>
#include <vector>

class ZtCompIFStream;

// The version both forms are written with; a file is read when the whole
// part of its version is the same.
const float ZaSysVarFileVersion = 1.00f;

// Opens path for reading; "Unable to open file '<path>'." on failure.
bool ZaOpenSysVarFile(ZtCompIFStream& in, const char* path);

// --- Header and counts
// The text id (fileType 1) or the binary id (any other), then "v1.00".
void ZaWriteSysVarFileHeader(std::ostream& os, int fileType, ZtErrorState& errors);
// Reads the header; fileType becomes 1 (text) or 2 (binary), 0 on failure.
// The binary form's header ends with its newline consumed.
bool ZaReadSysVarFileHeader(std::istream& is, float* version, int* fileType);
bool ZaValidateSysVarFile(const char* path, float* version, int* fileType);
// The counts after the header of either form.
void ZaReadSysVarCounts(std::istream& is, int* numFrames, int* numSysVars, int fileType);
void ZaReadSysVarFileCounts(const char* path, int* numFrames, int* numSysVars);

// --- Frame ids without the values
bool ZaSysVarFileHasFrame(const char* path, int id);
bool ZaSysVarStreamHasFrame(std::istream& is, int id);
// The ids of the file's frames in file order; after a failure, those read
// before it.
void ZaSysVarFileFrameIds(const char* path, ZtDArray<int>& ids);
void ZaSysVarStreamFrameIds(std::istream& is, ZtDArray<int>& ids);
// The id of the next text frame record, skipping the record; 0 on failure.
int ZaScanTextFrameId(std::istream& is, int numSysVars);

// --- Properties
// "key: value" entries up to the end of the input. A malformed entry gives
// an empty map (its message stays in the global error state).
ZaMotionProperties ZaReadSysVarProperties(std::istream& is);
// True when every property reads back as it is from its line: keys without
// colon or line break that do not begin with '#', values without line break
// that do not end in a backslash. Otherwise an error naming the property.
bool ZaCheckSysVarProperties(const ZaMotionProperties& properties, ZtErrorState& errors);

// --- Binary form
// A record: a big-endian 32-bit length, then that many bytes. False without
// a message when there is no length; "Error reading %d bytes." on a short
// record.
bool ZaReadSysVarRecord(std::istream& is, std::vector<unsigned char>& out);
void ZaReadBinaryCounts(std::istream& is, int* numFrames, int* numSysVars);
void ZaReadBinaryExtraStats(std::istream& is, bool* hasTimecode, int* frameSize,
                            ZaMotionProperties& properties);
// The record size every frame of the motion fits in: 4 bytes per value,
// the id, the timecode when any frame has one, and the largest tag block.
long long ZaBinaryFrameSize(const ZaMotion& motion, bool hasTimecode);
// True when the frame's tags fit the binary form's fields (at most 255 tags
// in at most 65535 bytes); else an error naming the frame.
bool ZaCheckBinaryFrameTags(const ZaFrame& frame, ZtErrorState& errors);
// Writes the frame as one record of frameSize bytes; false, with nothing
// written, when the frame does not fit.
bool ZaWriteBinaryFrame(const ZaFrame& frame, std::ostream& os, int frameSize, bool hasTimecode);
// Reads one record of frameSize bytes into the frame; failures go to the
// global error state and leave the frame without values and timecode.
void ZaReadBinaryFrame(ZaFrame& frame, std::istream& is, int numSysVars, bool hasTimecode,
                       int frameSize);
// Reads one whole record and returns its id; 0 on failure.
int ZaReadBinaryFrameId(std::istream& is, int frameSize);

// --- Prediction form
bool ZaReadPredictionFileHeader(std::istream& is, float* version);
bool ZaValidatePredictionFile(const char* path);
