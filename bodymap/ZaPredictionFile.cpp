// The prediction file: one frame whose value count is not declared, read
// into a one-frame motion. Nothing writes this form.
//
//   Zelk System Variable Prediction File ...   <- only this prefix is compared
//   v1.00                                      <- any 1.xx is read
//    Results for frame   12 ...                <- 19 characters, then the id;
//   (any line)                                    the rest and the next line
//          0.5   1                                are not read
//           -2   2                             <- value lines, ids 1, 2, 3, ...
//   ...                                           up to the end of the file
#include "bodymap/ZaSysVarFile.h"

#include "base/ZtCompStream.h"
#include "base/ZtDataFileHeader.h"
#include "base/ZtStream.h"

bool ZaReadPredictionFileHeader(std::istream& is, float* version) {
    return ZtReadDataFileHeader(is, ZtSysVarPredictionFileId, ZaSysVarFileVersion, version,
                                ZtGlobalErrorState, ZtHeaderIdTest::StartsWith);
}

void ZaMotion::readPrediction(std::istream& is) {
    ZtErrorMark mark;
    if (!ZaReadPredictionFileHeader(is, nullptr)) {
        if (!ZtNoTextToJudge(is, mark, ZtGlobalErrorState)) {
            ZtError("Unable to validate datafile header.");
            ZtError("Not a valid Zelk System Variable Prediction File.");
        }
        clear();
        return;
    }
    readPredictionFrame(is);
}

// The end of the value list is a failed value line, whose message the frame
// reader removes by clearing the global error state: messages present
// before the read are lost with it.
void ZaMotion::readPredictionFrame(std::istream& is) {
    clear();
    ZaFrame* frame = new ZaFrame;
    ZtErrorMark mark;
    if (!frame->readTextAnyLength(is) || mark.errorAdded()) {
        if (!ZtNoTextToJudge(is, mark, ZtGlobalErrorState))
            ZtError("Unable to read frame.");
        delete frame;
        return;
    }
    frames_.append(frame);
    numSysVars_ = frame->numValues();
}

bool ZaValidatePredictionFile(const char* path) {
    if (!path) path = "";
    ZtCompIFStream in;
    return ZaOpenSysVarFile(in, path) && ZaReadPredictionFileHeader(in, nullptr);
}

void ZaMotion::readPrediction(const char* path) {
    if (!path) path = "";
    ZtCompIFStream in;
    if (!ZaOpenSysVarFile(in, path)) {
        clear();
        return;
    }
    ZtErrorMark mark;
    readPrediction(in);
    // A failed decompressing command may report only here.
    if (in.closeRead(mark) != ZtReadOutcome::Read)
        clear();
}
