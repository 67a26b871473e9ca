// The scaling file: reading and writing a scaling set as text.
//
//   Zelk Graphic Scaling File              id line (at most 79 characters read;
//   v1.00                                  more may follow the id); exactly 1.0
//                0              0              3     block line: the third
//                7                                     number is the body id (>= 1)
//         1.000000       0.000000       0.000000     weighted body id, then the
//         0.000000       1.000000       0.000000     rotation rows: the scaling
//         0.000000       0.000000       1.000000     axes, normalised when read
//         1.200000       1.000000       1.000000     scaling vector (each factor
//                2              4              5       at least 0.001 in size)
//                0              3                  child count and ids, then the
//         0.000000       0.500000       0.000000   next block; two numbers on a
//   INCLUDE {                                      block line start the corrections:
//     FILE_NAME: $HALVERN_DATA_DIR/hand.scl        body id, vector, once per block
//     BODY_ID_OFFSET: 20                        INCLUDE sections in the tagged
//   }                                           syntax (ZtReadTag.h), any number;
//                                               keys in any case, offset default 0,
//                                               negative: after the largest id so far
//
// Blocks and corrections go in increasing body id. Apart from the id,
// version and block lines, which are read whole, everything is numbers
// separated by white space. The writer puts every number right-aligned in
// 15 columns, floats with six decimals, and writes no corrections when
// there is no scaling.
#include "model/ZaScaling.h"

#include "base/ZtDataFileHeader.h"
#include "base/ZtDirLayout.h"
#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "base/ZtIncludeChain.h"
#include "base/ZtPathVariables.h"
#include "base/ZtReadTag.h"
#include "base/ZtRegularFileStream.h"
#include "base/ZtSafeFileWriter.h"
#include "base/ZtStream.h"
#include "base/ZtTaggedFile.h"
#include "base/ZtTextScanner.h"
#include "bodymap/ZaMapping.h"
#include "model/ZaMDLimits.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

// A file being read through includes, linked to the file that included it.
struct ZaScaling::IncludeChain : ZtIncludeChain {};

namespace {

// Slots the reader starts with and adds at a time.
const int kSlotStep = 50;

// How many integers stand at the start of the line, up to three.
int leadingInts(const char* line, int values[3]) {
    ZtTextScanner in(line, line + std::strlen(line));
    int n = 0;
    while (n < 3 && in.readInt(&values[n]) == ZtTextScanner::Ok)
        ++n;
    return n;
}

bool readPoint(std::istream& is, ZtPoint& p) {
    float x = 0, y = 0, z = 0;
    if (!(is >> x >> y >> z))
        return false;
    p = ZtPoint(x, y, z);
    return true;
}

// One rotation row: a row whose length differs from 1 is normalised with
// a warning. A row that has no direction (length 0, or squares beyond a
// float) cannot be, and is an error.
bool readRotationRow(std::istream& is, int bodyId, int row, ZtMatrix3& rotation) {
    static const char* const ordinals[3] = {"first", "second", "third"};
    ZtPoint p;
    if (!readPoint(is, p)) {
        ZtError("Unable to read the %s row of the rotation matrix for body %d", ordinals[row],
                bodyId);
        return false;
    }
    const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    if (!(length > 0.0f) || !std::isfinite(length)) {
        ZtError("The %s row of the rotation matrix for body %d cannot be normalized.",
                ordinals[row], bodyId);
        return false;
    }
    if (std::fabs(length - 1.0) >= 0.0001) {
        ZtWarning("The scaling rotation matrix for body %d was not normalized in the scaling "
                  "file.",
                  bodyId);
        p.x /= length;
        p.y /= length;
        p.z /= length;
    }
    rotation.m[row][0] = p.x;
    rotation.m[row][1] = p.y;
    rotation.m[row][2] = p.z;
    return true;
}

float atLeastMinimum(float factor) { return std::fabs(factor) < 0.001f ? 0.001f : factor; }

// The entries of an INCLUDE block; false after a message.
bool readInclude(const ZtStr& text, ZaScalingInclude& include) {
    ZtISStream is(text.chars());
    for (;;) {
        ZtStr key, value;
        if (!ZtReadTag(is, key, value, nullptr))
            return false;
        if (key.isNull())
            break;
        if (key.compareNoCase("FILE_NAME") == 0) {
            include.fileName = ZtExpandPath(value);
        } else if (key.compareNoCase("BODY_ID_OFFSET") == 0) {
            if (!value.parseInt(&include.bodyIdOffset)) {
                ZtAddError(ZtStr("Invalid value for ") + key + ".");
                return false;
            }
        } else {
            ZtAddError(ZtStr("Unexpected key word \"") + key + "\".");
            return false;
        }
    }
    if (include.fileName.isNull()) {
        ZtError("No FILE_NAME specified.");
        return false;
    }
    return true;
}

// A failed open: why, then the Part's line.
bool openFailed(const char* path) {
    struct stat st;
    if (path && ::stat(path, &st) == 0 && !S_ISREG(st.st_mode))
        ZtError("File \"%s\" is not a regular file.", path);
    ZtError("Unable to open \"%s\".", path ? path : "");
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Header

bool ZaReadScalingHeader(std::istream& is, float* version) {
    return ZtReadGraphicFileHeader(is, ZtGraphicFileHeader::Scaling, version);
}

bool ZaReadScalingHeaderFile(const char* path, float* version) {
    ZtRegularFileIStream in(path);
    if (!in.isOpen()) {
        ZtError("Unable to open file \"%s\".", path ? path : "");
        return false;
    }
    return ZaReadScalingHeader(in, version);
}

// ---------------------------------------------------------------------------
// Reading

bool ZaScaling::read(std::istream& is, bool withIncludes) {
    return readStream(is, withIncludes, nullptr);
}

bool ZaScaling::readFile(const char* path, bool withIncludes) {
    return readPath(ZtStr(path), withIncludes, nullptr);
}

bool ZaScaling::resolveIncludes() { return resolveIncludes(nullptr); }

bool ZaScaling::readStream(std::istream& is, bool withIncludes, const IncludeChain* chain) {
    ZtErrorMark mark;
    if (!ZaReadScalingHeader(is, nullptr)) {
        if (!ZtNoTextToJudge(is, mark, ZtGlobalErrorState)) {
            ZtError("Unable to validate datafile header.");
            ZtError("Invalid datafile.");
        }
        return false;
    }
    clear();
    scalings.setSizeFill(kSlotStep, nullptr);
    int largestId = -1;
    int blocks = 0;

    is >> std::ws;
    bool corrections = false;
    int correctionId = 0;
    if (!std::isdigit(is.peek())) {
        scalings.setSize(0);
        numScalings = 0;
    } else {
        for (;;) {
            char line[80];
            is.getline(line, sizeof line);
            if (is.fail() && is.gcount() == 0) {
                if (blocks > 0) {
                    ZtError("Unexpected end of file.");
                    clear();
                    return false;
                }
                scalings.setSize(largestId + 1);
                numScalings = 0;
                break;
            }
            int values[3] = {0, 0, 0};
            const int n = leadingInts(line, values);
            if (n == 2) {
                corrections = true;
                correctionId = values[1];
                break;
            }
            const int bodyId = n == 3 ? values[2] : 0;
            int weightedId = 0;
            if (!(is >> weightedId)) {
                ZtError("Error reading file.");
                ZtError("Could not read other body id.");
                return false;
            }
            if (bodyId < 1) {
                clear();
                ZtError("Invalid body id %d or number of bodies does not match number in mapping.",
                        bodyId);
                return false;
            }
            // The id indexes the slots: a file cannot make them grow beyond
            // the largest id a model may have.
            if (!ZaCheckBodyId(bodyId)) {
                clear();
                return false;
            }

            auto s = std::make_unique<ZaBodyScaling>(bodyId, weightedId);
            for (int row = 0; row < 3; ++row)
                if (!readRotationRow(is, bodyId, row, s->rotation))
                    return false;
            ZtPoint factors;
            if (!readPoint(is, factors)) {
                ZtError("Unable to read scaling vector for body %d.", bodyId);
                return false;
            }
            s->scalingVector = ZtPoint(atLeastMinimum(factors.x), atLeastMinimum(factors.y),
                                       atLeastMinimum(factors.z));

            if (bodyId >= scalings.count)
                growSlots(bodyId < scalings.count + kSlotStep ? scalings.count + kSlotStep
                                                              : bodyId + kSlotStep);
            delete scalings.items[bodyId];
            ZaBodyScaling* stored = scalings.items[bodyId] = s.release();
            if (bodyId > largestId)
                largestId = bodyId;

            int children = 0;
            if (!(is >> children)) {
                ZtError("Unable to read number of child bodies for body %d.", bodyId);
                return false;
            }
            if (children > ZaMDMaxListLength) {
                ZtError("Body %d lists %d child bodies, more than %d.", bodyId, children,
                        ZaMDMaxListLength);
                return false;
            }
            if (children > 0) {
                // Grown as the ids arrive: the count alone allocates nothing.
                std::vector<int> ids;
                for (int k = 0; k < children; ++k) {
                    int id = 0;
                    if (!(is >> id)) {
                        ZtError("Unable to read child body id for scaling of body %d.",
                                stored->bodyId);
                        return false;
                    }
                    ids.push_back(id);
                }
                stored->childBodyIds.setSize(0);
                stored->childBodyIds.setSize(static_cast<int>(ids.size()));
                std::memcpy(stored->childBodyIds.items, ids.data(), ids.size() * sizeof(int));
            }
            is.ignore(80, '\n');
            ++blocks;
            if (blocks % 40 == 0 && ZtCheckCanceled())
                return false;
        }
    }

    if (corrections) {
        scalings.setSize(largestId + 1);
        numScalings = blocks;
        for (int entry = 0; entry < blocks; ++entry) {
            ZaBodyScaling* s = scaling(correctionId);
            if (!s) {
                clear();
                ZtError("Unable to locate body id %d for origin to origin correction vector.",
                        correctionId);
                return false;
            }
            if (!readPoint(is, s->correction)) {
                ZtError("Unable to read origin to origin correction vector.");
                return false;
            }
            if (entry + 1 == blocks)
                break;
            int unused = 0;
            if (!(is >> unused >> correctionId) || is.eof()) {
                ZtError("Expected %d origin to origin correction vectors but there are only %d.",
                        numScalings, entry + 1);
                ZtError("Unexpected end of file.");
                return false;
            }
        }
    }

    for (;;) {
        ZtStr tag, value;
        if (!ZtReadTag(is, tag, value, nullptr))
            return false;
        if (tag.isNull())
            break;
        if (tag.compareNoCase("INCLUDE") != 0) {
            ZtAddError(ZtStr("Unexpected key word ") + tag + ".");
            return false;
        }
        ZaScalingInclude include;
        if (!readInclude(value, include) || mark.errorAdded()) {
            ZtAddError(ZtStr("Unable to read ") + tag + " section.");
            return false;
        }
        includes.append(include);
    }
    if (withIncludes && !mark.errorAdded())
        resolveIncludes(chain);
    return !mark.errorAdded();
}

bool ZaScaling::readPath(const ZtStr& path, bool withIncludes, const IncludeChain* chain) {
    ZtErrorMark mark;

    // Where this file stands among the files being read through includes.
    IncludeChain link;
    if (!link.start(chain, path.chars(), path.chars(), '"'))
        return false;

    if (!ZtCheckReadable(path.isNull() ? nullptr : path.chars()))
        return false;
    {
        // Only a regular file is opened: a named pipe in an include's
        // place would wait for a writer for ever.
        ZtRegularFileIStream in(path.chars());
        if (!in.isOpen())
            return openFailed(path.chars());
        // The includes are read once this file is closed again.
        readStream(in, false, &link);
        // A file that gave no text to judge is reported alone.
        if (mark.errorAdded() && ZtNoTextToJudge(in, mark, ZtGlobalErrorState))
            return false;
    }
    if (withIncludes && !mark.errorAdded())
        resolveIncludes(&link);
    if (mark.errorAdded()) {
        ZtAddUnableToRead(path.chars());
        return false;
    }
    return true;
}

bool ZaScaling::resolveIncludes(const IncludeChain* chain) {
    if (includes.count() == 0)
        return true;
    // A set read from a stream starts a chain of its own, so that the count
    // of files read covers everything it includes.
    IncludeChain root;
    if (!chain) {
        root.startStream();
        chain = &root;
    }

    ZtErrorMark mark;
    struct Loaded {
        ZaScaling set;
        int bodyIdOffset = 0;
    };
    std::vector<std::unique_ptr<Loaded>> loaded;
    for (ZaScalingInclude& include : includes.items()) {
        auto sub = std::make_unique<Loaded>();
        sub->bodyIdOffset = include.bodyIdOffset;
        sub->set.readPath(include.fileName, true, chain);
        if (mark.errorAdded()) {
            ZtError("Unable to include sub-scaling.");
            return false;
        }
        loaded.push_back(std::move(sub));
    }
    ZaScaling result(*this);
    result.clearIncludes();
    for (const std::unique_ptr<Loaded>& sub : loaded)
        if (!result.combine(result, sub->set, sub->bodyIdOffset)) {
            ZtError("Unable to include sub-limits.");
            return false;
        }
    *this = result;
    return true;
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// Whether every number goes out as digits that read back.
bool finiteNumbers(const ZaBodyScaling& s) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(s.rotation.m[r][c]))
                return false;
    for (const ZtPoint* p : {&s.scalingVector, &s.correction})
        if (!std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->z))
            return false;
    return true;
}

// Whether the include's FILE_NAME line reads back as the name written.
bool includeReadsBack(const ZtStr& written) {
    if (written.isNull() || !ZtFitsInBlock(ZtStr("FILE_NAME: ") + written))
        return false;
    ZtStr trimmed(written);
    trimmed.stripLeading().stripTrailing();
    return trimmed == written;
}

void writeInt(std::ostream& os, int value) { os << std::setw(15) << value; }

void writeFloats(std::ostream& os, float a, float b, float c) {
    os << std::setw(15) << a << std::setw(15) << b << std::setw(15) << c << '\n';
}

}  // namespace

bool ZaScaling::write(std::ostream& os) const {
    // Refused before anything is written: a file that does not read back
    // would lose the set when it is opened again.
    for (int i = 0; i < scalings.count; ++i)
        if (scalings.items[i] && !finiteNumbers(*scalings.items[i])) {
            ZtError("Unable to write the scaling of body %d: it holds a number that is not "
                    "finite.",
                    i);
            return false;
        }
    const ZtStr dataDir = ZtDataDirVarName();
    for (ZaScalingInclude& include : includes.items())
        if (!includeReadsBack(ZtContractVariable(include.fileName, dataDir))) {
            ZtError("Unable to write the include of \"%s\": it would not read back.",
                    include.fileName.isNull() ? "" : include.fileName.chars());
            return false;
        }

    const std::ios_base::fmtflags flags = os.flags();
    const std::streamsize precision = os.precision();
    ZtWriteGraphicFileHeader(os, ZtGraphicFileHeader::Scaling);
    os << std::fixed << std::setprecision(6) << std::right;
    for (int i = 0; i < scalings.count; ++i) {
        const ZaBodyScaling* s = scalings.items[i];
        if (!s)
            continue;
        writeInt(os, 0);
        writeInt(os, 0);
        writeInt(os, i);
        os << '\n';
        writeInt(os, s->weightedBodyId);
        os << '\n';
        for (int r = 0; r < 3; ++r)
            writeFloats(os, s->rotation.m[r][0], s->rotation.m[r][1], s->rotation.m[r][2]);
        writeFloats(os, s->scalingVector.x, s->scalingVector.y, s->scalingVector.z);
        writeInt(os, s->childBodyIds.count);
        for (int k = 0; k < s->childBodyIds.count; ++k)
            writeInt(os, s->childBodyIds.items[k]);
        os << '\n';
    }
    for (int i = 0; i < scalings.count; ++i) {
        const ZaBodyScaling* s = scalings.items[i];
        if (!s)
            continue;
        writeInt(os, 0);
        writeInt(os, i);
        os << '\n';
        writeFloats(os, s->correction.x, s->correction.y, s->correction.z);
    }
    os.flags(flags);
    os.precision(precision);
    for (ZaScalingInclude& include : includes.items())
        os << "INCLUDE {\n"
           << "  FILE_NAME: " << ZtContractVariable(include.fileName, dataDir) << '\n'
           << "  BODY_ID_OFFSET: " << include.bodyIdOffset << '\n'
           << "}\n";
    os.flush();
    if (!os) {
        ZtError("Unable to write file.");
        return false;
    }
    return true;
}

bool ZaScaling::save(const char* path) const {
    if (!ZtCheckWritable(path))
        return false;
    const char* shown = path ? path : "";
    // The text is made first: a set that refuses to be written leaves no
    // trace on the disk.
    std::ostringstream text;
    if (!write(text)) {
        ZtError("Unable to save \"%s\".", shown);
        return false;
    }
    const std::string bytes = text.str();
    ZtSafeFileWriter file;
    if (!file.open(path)) {
        ZtAddError(file.failure());
        ZtError("Unable to open \"%s\".", shown);
        return false;
    }
    if (!file.write(bytes.data(), bytes.size()) || !file.commit()) {
        ZtAddError(file.failure());
        ZtError("Unable to save \"%s\".", shown);
        return false;
    }
    return true;
}
