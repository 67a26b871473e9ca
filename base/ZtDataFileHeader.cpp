/*
 * Writes and checks the id line and the "v" version line that open a data file, over C++ streams
 * and over a C FILE. The common stream reader works in two steps, id line then version, and the
 * order matters because the version step begins by dropping one character. The graphic reader
 * parses both lines itself, since the versions it accepts depend on the kind of file. A refused
 * header adds a message to the caller's ZtErrorState and gives false, but a read failure that the
 * stream has already reported gets no second message.
 */
#include "base/ZtDataFileHeader.h"

#include "base/ZtStream.h"

#include <cmath>
#include <cstring>
#include <iomanip>

const char* const ZtMappingFileId = "Zelk Graphic Mapping File";
const char* const ZtSysVarFileId = "Zelk System Variable File";
// Begins with the whole of ZtSysVarFileId, so a StartsWith test for that id accepts this line too;
// telling the two apart takes WholeLine or testing this id first.
const char* const ZtSysVarBinaryFileId = "Zelk System Variable File Binary";
const char* const ZtSysVarPredictionFileId = "Zelk System Variable Prediction File";
const char* const ZtDirHistoryFileId = "Halvern Directory History File";
const char* const ZtDirConfigFileId = "Halvern Directory Configuration File";
const char* const ZtShortCutFileId = "Zelk Short Cut File";
const char* const ZtScalingFileId = "Zelk Graphic Scaling File";
const char* const ZtModelFileId = "Zelk Graphic Model File";

namespace {

bool startsWith(const char* line, const char* id) {
    return std::strncmp(line, id, std::strlen(id)) == 0;
}

// Accepts a version whose whole part is the application's and hands it on.
bool acceptWholePart(double v, double appVersion, float* version, ZtErrorState& es) {
    // Version 1.30 against 1.00 passes, as both floor to 1. A NaN, which fscanf can deliver,
    // compares unequal and is refused.
    if (std::floor(v) != std::floor(appVersion)) {
        es.error("Unsupported datafile version %.2f.  Application uses version %.2f.", v,
                 appVersion);
        return false;
    }
    // Stored only on acceptance, so a refused version leaves the caller's value as it was.
    if (version)
        *version = static_cast<float>(v);
    return true;
}

// Where the first line was wanted and not read: whether there was no text
// at all, because the stream's read failed (the stream reported it) or the
// input is empty (said here). Either stands alone (ZtNoTextToJudge).
bool noText(std::istream& in, ZtErrorState& es) {
    if (ZtStreamReadFailed(in))
        return true;
    // An over-long line also fails getline, but with characters counted and no end of file, so it
    // gets the caller's message. The count belongs to the last unformatted read, so nothing may
    // read from the stream in between.
    if (!in.eof() || in.gcount() != 0)
        return false;
    ZtAddEmptyInput(in, es);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The common convention

bool ZtWriteDataFileHeader(std::ostream& os, const char* id, double version, ZtErrorState& es,
                           ZtHeaderStreamFormat after, int decimals) {
    os << id << '\n';
    if (!os) {
        es.error("Unable to write data file id.");
        return false;
    }
    // Formatting goes through a buffer so that the stream's own notation and precision stay
    // untouched; version 1 with 2 decimals gives "v1.00".
    char buf[64];
    std::snprintf(buf, sizeof buf, "v%.*f", decimals, version);
    os << buf << '\n';
    if (after == ZtHeaderStreamFormat::LeaveFixed)
        os << std::fixed << std::setprecision(2);
    if (!os) {
        es.error("Unable to write data file version.");
        return false;
    }
    return true;
}

bool ZtReadDataFileIdLine(std::istream& in, ZtStr* line, ZtErrorState& es) {
    char buf[81];
    if (!in.getline(buf, sizeof buf)) {
        if (!noText(in, es))
            es.error("Error reading file.");
        return false;
    }
    *line = buf;
    return true;
}

bool ZtReadDataFileVersion(std::istream& in, double appVersion, float* version,
                           ZtErrorState& es) {
    // The character is dropped unchecked. With the "v" missing, "1.00" loses its 1 and reads as
    // .00, which application version 1 refuses.
    in.get();
    double v = 0;
    if (!(in >> v)) {
        if (!ZtStreamReadFailed(in))
            es.error("Unable to read datafile version number.");
        return false;
    }
    return acceptWholePart(v, appVersion, version, es);
}

bool ZtReadDataFileHeader(std::istream& in, const char* id, double appVersion, float* version,
                          ZtErrorState& es, ZtHeaderIdTest test, int64_t* faultLine) {
    // Set before each step, so that whichever step fails, its own line is already recorded.
    if (faultLine)
        *faultLine = ZtStreamLine(in);
    ZtStr line;
    if (!ZtReadDataFileIdLine(in, &line, es))
        return false;
    bool idOk = test == ZtHeaderIdTest::WholeLine ? line == id : startsWith(line.chars(), id);
    if (!idOk) {
        // A read that breaks off can leave a shortened line that looks like a wrong id, hence the
        // test before blaming the id.
        if (!ZtStreamReadFailed(in))
            es.error("Invalid datafile header id.");
        return false;
    }
    if (faultLine)
        *faultLine = ZtStreamLine(in);
    return ZtReadDataFileVersion(in, appVersion, version, es);
}

bool ZtReadDataFileHeader(FILE* f, const char* id, double appVersion, float* version,
                          ZtErrorState& es) {
    // An id longer than 30 characters can never match here, because the prefix test sees only what
    // fits in this buffer.
    char buf[31];
    if (!std::fgets(buf, sizeof buf, f) || std::ferror(f)) {
        es.error("Unable to read file.");
        return false;
    }
    if (!startsWith(buf, id)) {
        es.error("Invalid datafile header id.");
        return false;
    }
    float v = 0;
    // The suppressed %*c does not count as a conversion, so a result of 1 means that the number
    // itself was read.
    if (std::fscanf(f, "%*c%f", &v) != 1 || std::ferror(f)) {
        es.error("Unable to read datafile version number.");
        return false;
    }
    return acceptWholePart(v, appVersion, version, es);
}

// ---------------------------------------------------------------------------
// The graphic formats

bool ZtWriteGraphicFileHeader(std::ostream& os, ZtGraphicFileHeader kind, ZtErrorState& es) {
    // The scaling case writes its whole header and returns; both model versions share the id line
    // and the checks below.
    switch (kind) {
    case ZtGraphicFileHeader::Scaling:
        // This writer has never tested its stream; the scaling writer checks
        // the stream at its end.
        os << ZtScalingFileId << '\n' << "v1.00" << '\n';
        return true;
    case ZtGraphicFileHeader::ModelV1:
    case ZtGraphicFileHeader::ModelV2:
        break;
    }
    os << ZtModelFileId << '\n';
    if (!os) {
        es.error("Unable to write header id.");
        return false;
    }
    // Version 1 leaves fixed notation with two decimals for the records.
    if (kind == ZtGraphicFileHeader::ModelV1)
        os << 'v' << std::fixed << std::setprecision(2) << 1.3 << '\n';
    else
        os << "v2.00\n";
    if (!os) {
        es.error("Unable to write header version.");
        return false;
    }
    return true;
}

bool ZtReadGraphicFileHeader(std::istream& in, ZtGraphicFileHeader kind, float* version,
                             ZtErrorState& es) {
    char buf[80];
    if (!in.getline(buf, sizeof buf)) {
        if (!noText(in, es))
            es.error("Unable to read from file.");
        return false;
    }
    // From here on a failed read (reported by the stream) is said alone.
    const auto refuse = [&](const char* message) {
        if (!ZtStreamReadFailed(in))
            es.error("%s", message);
        return false;
    };
    // Both model kinds carry the same id, so only the number separates them, and 2.00 is accepted
    // under either kind.
    const char* id = kind == ZtGraphicFileHeader::Scaling ? ZtScalingFileId : ZtModelFileId;
    if (!startsWith(buf, id))
        return refuse(kind == ZtGraphicFileHeader::Scaling ? "Invalid datafile header id."
                                                           : "Invalid datafile type.");
    // Extraction skips white space, so blanks or empty lines before the "v" are accepted, unlike
    // in ZtReadDataFileVersion.
    char v = 0;
    if (!(in >> v))
        return refuse("Unable to read version identifier.");
    if (v != 'v')
        return refuse("Version identifier not found.");
    double number = 0;
    if (!(in >> number))
        return refuse("Unable to read datafile version number.");
    switch (kind) {
    case ZtGraphicFileHeader::Scaling:
        // Together the two tests leave exactly 1.0: 1.30 fails the first, and 0.99 floors to 0 and
        // fails the second.
        if (!(number <= 1.0 && std::floor(number) == 1.0)) {
            es.error("Unsupported datafile version %.2f. Application uses version %.2f.", number,
                     1.0);
            return false;
        }
        // Drops up to 80 characters, stopping after the newline, so reading goes on at the next
        // line; the model cases leave the rest of the version line in the stream.
        in.ignore(80, '\n');
        break;
    case ZtGraphicFileHeader::ModelV1:
        if (!(number >= 1.0 && number <= 2.0)) {
            es.error("Unsupported datafile version %.2f. Application supports versions %.2f "
                     "through %.2f.",
                     number, 1.0, 2.0);
            return false;
        }
        break;
    case ZtGraphicFileHeader::ModelV2:
        if (number != 2.0) {
            es.error("Unsupported datafile version %.2f. Application supports version %.2f.",
                     number, 2.0);
            return false;
        }
        break;
    }
    // Narrowing rounds 1.3 to the nearest float, so comparing the result with the double 1.3 finds
    // them unequal.
    if (version)
        *version = static_cast<float>(number);
    return true;
}
