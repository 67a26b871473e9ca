/*
 * Works out where the program's base and data directories lie and builds the other paths on them.
 * One process-wide state holds the values, and a ZtDirLayout is a set of pointers, here into that
 * state, so resolving through it fills the state itself. The base directory is looked up on first
 * use and then cached; the data directory comes from the start-up environment or falls back to a
 * place under the base. Because of the caching, product mode has to be switched on before the
 * first lookup if QU_DIR is to count.
 */
#include "base/ZtDirLayout.h"

#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "base/ZtProcess.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

// The process-wide layout. The two data-directory values are taken from the
// environment when the state is first touched, which a static initializer
// below makes happen before main.
struct LayoutState {
    ZtStr halvernDataDirAtStart;
    ZtStr zelkDataDirAtStart;
    ZtStr defaultDataDir;
    ZtStr baseDir;
    ZtStr defaultBase;
    bool productMode = false;
    ZtStr productName;
    ZtStr auxPath;
    bool dataDirVarAtStart;  // either value above was set at start-up

    // Members are initialized in the order of their declaration, so the flag must stay declared
    // after the two values it tests. A variable that is not set leaves its value null, which the
    // lookups below take as "not given".
    LayoutState()
        : halvernDataDirAtStart(std::getenv("HALVERN_DATA_DIR")),
          zelkDataDirAtStart(std::getenv("ZELK_DATA_DIR")),
          productName("Undefined"),
          dataDirVarAtStart(!halvernDataDirAtStart.isNull() || !zelkDataDirAtStart.isNull()) {}
};

// Created on the first call, so static initializers in other files can use it whatever order they
// run in.
LayoutState& state() {
    static LayoutState* s = new LayoutState;  // never freed, like the process
    return *s;
}

[[maybe_unused]] const bool gStartValuesTaken = (state(), true);

ZtSystemEnv gSystemEnv;

// Takes off one slash at most: "/a/" gives "/a", and "/a//" gives "/a/".
ZtStr withoutOneTrailingSlash(const ZtStr& s) {
    int n = static_cast<int>(s.length());
    if (n > 0 && s.chars()[n - 1] == '/') --n;
    return ZtStr(s.chars(), n);
}

// Picks the string that holds the data directory: the HALVERN value when there is one, else the
// ZELK value, even if that is null too. Reading, setting and testing all go through here, so they
// agree on the place.
ZtStr& dataDirSlot(ZtDirLayout& l) {
    return l.halvernDataDirAtStart->isNull() ? *l.zelkDataDirAtStart : *l.halvernDataDirAtStart;
}

// The directory already ends in '/', so the name is simply appended. The path is built anew on
// each call and so follows a later change of the data directory; nothing is created or checked on
// disk.
ZtStr underData(const char* sub) { return ZtDataDir() + sub + "/"; }
ZtStr underBase(const char* sub) { return ZtBaseDir() + sub + "/"; }

}  // namespace

// ---------------------------------------------------------------------------
// Environment objects

char* ZtSystemEnv::getenv(const char* name) { return ZtGetEnv(name); }

void ZtSystemEnv::setenv(const char* name, const char* value) { ZtSetEnv(name, value); }

// Answers the two directory variables from the layout and passes other names on. The result is a
// copy the caller must free. The layout's own env must not be this object, or the lookup would
// call itself without end.
char* VirtualEnv::getenv(const char* name) {
    if (name && std::strcmp(name, "HALVERN_DATA_DIR") == 0)
        return ::strdup(withoutOneTrailingSlash(layout->dataDir()).chars());
    if (name && std::strcmp(name, "HALVERN_DIR") == 0)
        return ::strdup(withoutOneTrailingSlash(layout->baseDir()).chars());
    return layout->env->getenv(name);
}

// Settings are dropped, so nothing done through this object changes the real environment.
void VirtualEnv::setenv(const char*, const char*) {}

// ---------------------------------------------------------------------------
// Resolution

ZtStr& ZtDirLayout::baseDir() {
    // Once resolved, the value stays: later changes to the variables or to product mode are not
    // seen.
    if (!baseDirCache->isNull()) return *baseDirCache;
    ZtStr chosen = ZtGetEnvStr("HALVERN_DIR", env);
    if (chosen.isNull() && *productMode) chosen = ZtGetEnvStr("QU_DIR", env);
    if (chosen.isNull()) chosen = ZtGetEnvStr("ZELK_DIR", env);
    if (chosen.isNull()) {
        if (defaultBase->isNull()) {
            ZtStr home("/");
            // HOME is tested first because ZtRequireEnvStr ends the process when a variable is
            // missing. Without HOME the default lies under "/", as /Documents/halvern.
            if (char* h = env->getenv("HOME")) {
                std::free(h);
                home = ZtWithTrailingSlash(ZtRequireEnvStr("HOME", env));
            }
            *defaultBase = ZtJoinPath(ZtJoinPath(home, "Documents"), "halvern");
        }
        chosen = *defaultBase;
    }
    *baseDirCache = ZtWithTrailingSlash(chosen);
    return *baseDirCache;
}

ZtStr& ZtDirLayout::dataDir() {
    // A reference, so the default and the added slash below are stored for later calls, not just
    // returned.
    ZtStr& slot = dataDirSlot(*this);
    if (slot.isNull()) {
        if (defaultDataDir->isNull())
            *defaultDataDir = ZtJoinPath(ZtJoinPath(baseDir(), "workspace"), "default");
        slot = *defaultDataDir;
        // The default is also exported under all three names, so that child processes and later
        // lookups of the variables find the same directory. The exported form has no trailing
        // slash, while the stored one gets it below.
        ZtStr exported = withoutOneTrailingSlash(slot);
        for (const char* name : {"ZELK_DATA_DIR", "HALVERN_DATA_DIR", "QU_DATA_DIR"})
            env->setenv(name, exported.chars());
    }
    // Values taken from the environment usually lack the slash that the path builders count on.
    if (slot.length() == 0 || slot.chars()[slot.length() - 1] != '/') slot = ZtWithTrailingSlash(slot);
    return slot;
}

ZtDirLayout ZtProcessDirLayout() {
    LayoutState& s = state();
    return ZtDirLayout{&s.halvernDataDirAtStart, &s.zelkDataDirAtStart, &s.defaultDataDir,
                       &s.baseDir, &gSystemEnv, &s.productMode, &s.defaultBase};
}

// ---------------------------------------------------------------------------
// Environment access

ZtStr ZtGetEnvStr(const char* name, ZtAbstractEnv* env) {
    // The environment objects hand over a string the caller owns, so it is copied and freed here.
    // An unset variable gives a null string, and freeing null does nothing.
    char* v = (env ? env : &gSystemEnv)->getenv(name);
    ZtStr s(v);
    std::free(v);
    return s;
}

ZtStr ZtSystemGetenv(const char* name) { return ZtGetEnvStr(name, &gSystemEnv); }

// Does not return when the variable is missing: the process ends with status 1. Otherwise the
// caller owns the string and must free it.
char* ZtRequireEnvChars(const char* name, ZtAbstractEnv* env) {
    char* v = (env ? env : &gSystemEnv)->getenv(name);
    if (!v) {
        std::fprintf(stderr, "Environment variable '%s' not defined.\n",
                     ZtEscapeControls(name ? name : "", ZtNewlines::Escaped).chars());
        std::exit(1);
    }
    return v;
}

ZtStr ZtRequireEnvStr(const char* name, ZtAbstractEnv* env) {
    char* v = ZtRequireEnvChars(name, env);
    ZtStr s(v);
    std::free(v);
    return s;
}

ZtStr ZtRequireSystemEnv(const char* name) { return ZtRequireEnvStr(name, &gSystemEnv); }

void ZtExportDir(const char* name, const ZtStr& value) {
    ZtSetEnv(name, withoutOneTrailingSlash(value).chars());
}

// ---------------------------------------------------------------------------
// Base and data directory

ZtStr& ZtBaseDir() {
    ZtDirLayout l = ZtProcessDirLayout();
    // The reference points into the process-wide state, not into the local l, so it stays good
    // after the return. Writing through it changes the directory for everyone.
    return l.baseDir();
}

const char* ZtBaseDirChars() { return ZtBaseDir().chars(); }

ZtStr& ZtDataDir() {
    ZtDirLayout l = ZtProcessDirLayout();
    return l.dataDir();
}

void ZtSetBaseDir(const ZtStr& path) {
    // Resolves the old value first, which also fills the default base when no variable names one;
    // the new path then replaces it. A data directory that is already resolved does not move
    // along.
    ZtBaseDir();
    state().baseDir = ZtWithTrailingSlash(path);
}

void ZtSetBaseDir(const char* path) { ZtSetBaseDir(ZtStr(path)); }

// Changes only the stored value; the environment variables keep theirs unless ZtExportDir is
// called as well.
void ZtSetDataDir(const ZtStr& path) {
    ZtDirLayout l = ZtProcessDirLayout();
    dataDirSlot(l) = ZtWithTrailingSlash(path);
}

// Looks without resolving, so asking does not bring in the default. Once ZtDataDir has fallen back
// to the default, though, this is true as well, unlike ZtDataDirVarSetAtStart, which keeps the
// start-up answer.
bool ZtDataDirWasSet() {
    ZtDirLayout l = ZtProcessDirLayout();
    return !dataDirSlot(l).isNull();
}

bool ZtDataDirVarSetAtStart() { return state().dataDirVarAtStart; }

// Asks the environment as it is now, not the cached directory, about the same variables that
// baseDir consults.
bool ZtBaseDirVarIsSet() {
    return ZtIsEnvSet("HALVERN_DIR") || (state().productMode && ZtIsEnvSet("QU_DIR")) ||
           ZtIsEnvSet("ZELK_DIR");
}

bool ZtBaseDirKnown() { return !ZtBaseDir().isNull(); }

bool ZtHasBaseDir() { return ZtBaseDirKnown(); }

// ---------------------------------------------------------------------------
// Variable names

ZtStr ZtDataDirVarName() {
    if (state().productMode) return "QU_DATA_DIR";
    // Tested at the time of the call, so the answer can change after start-up, for instance once
    // dataDir has exported its default.
    if (ZtIsEnvSet("HALVERN_DATA_DIR")) return "HALVERN_DATA_DIR";
    if (ZtIsEnvSet("ZELK_DATA_DIR")) return "ZELK_DATA_DIR";
    return "HALVERN_DATA_DIR";
}

ZtStr ZtBaseDirVarName() {
    if (state().productMode) return "QU_DIR";
    if (ZtIsEnvSet("ZELK_DIR")) return "ZELK_DIR";
    return "HALVERN_DIR";
}

ZtStr ZtMaterialLibVarName() { return state().productMode ? "QU_MTL_LIB" : "WF_MTL_LIB"; }
ZtStr ZtZelkDirVarName() { return "ZELK_DIR"; }
ZtStr ZtQuorilDirVarName() { return "QU_DIR"; }
ZtStr ZtHalvernDirVarName() { return "HALVERN_DIR"; }
ZtStr ZtZelkDataDirVarName() { return "ZELK_DATA_DIR"; }
ZtStr ZtHalvernDataDirVarName() { return "HALVERN_DATA_DIR"; }
ZtStr ZtQuorilDataDirVarName() { return "QU_DATA_DIR"; }

bool ZtProductMode() { return state().productMode; }

// Also sets the product name, so a name of one's own has to be given after this call.
void ZtEnableProductMode() {
    state().productMode = true;
    state().productName = "Quoril";
}

void ZtSetProductName(const ZtStr& name) { state().productName = name; }

ZtStr ZtProductName() { return state().productName; }

// ---------------------------------------------------------------------------
// Sub-directories

ZtStr ZtBinDir() { return underBase("bin"); }
ZtStr ZtTcllibDir() { return underBase("tcllib"); }
ZtStr ZtAnimDir() { return underData("anim"); }
ZtStr ZtWorkspaceConfigDir() { return underData(".workspace"); }
ZtStr ZtCaptureDir() { return underData("capture"); }
ZtStr ZtProbSpecDir() { return underData("probspec"); }
ZtStr ZtSubjectDir() { return underData("subject"); }
ZtStr ZtCalibDir() { return underData("calib"); }
ZtStr ZtModelDir() { return underData("model"); }
ZtStr ZtDofDir() { return underData("dof"); }
ZtStr ZtScalingDir() { return underData("scaling"); }
ZtStr ZtHtrDir() { return underData("htr"); }
ZtStr ZtBvhDir() { return underData("bvh"); }
ZtStr ZtMotionDir() { return underData("motion"); }
ZtStr ZtViewpointDir() { return underData("viewpoint"); }
ZtStr ZtFlipbookDir() { return underData("flipbook"); }
ZtStr ZtAudioDir() { return underData("audio"); }
ZtStr ZtCameraDir() { return underData("camera"); }
ZtStr ZtThresholdsDir() { return underData("thresholds"); }
ZtStr ZtMasksDir() { return underData("masks"); }
ZtStr ZtCdfDir() { return underData("cdf"); }
ZtStr ZtCharmapDir() { return underData("charmap"); }
ZtStr ZtSliderProjectDir() { return underData("sliderproject"); }
ZtStr ZtCspDir() { return underData("csp"); }
ZtStr ZtFfdDir() { return underData("ffd"); }
ZtStr ZtMarkerDir() { return underData("marker"); }

ZtStr ZtTclLibDir() {
    ZtStr dir = ZtBaseDir() + "lib" + "/" + "tcl";
    // The fallback beside the executable is not tested for being there. A null result is returned
    // as it is, so that it does not turn into a path made of a slash.
    if (!ZtIsDirectory(dir.chars())) dir = ZtTclDirFromExecutable(ZtExecutablePath());
    return dir.isNull() ? dir : ZtWithTrailingSlash(dir);
}

ZtStr ZtVolumeDir() { return ZtDirFromEnv("H_VOLUME_DIR", "volume"); }

ZtStr ZtConfigDir() { return ZtDirFromEnv("H_CONFIG_DIR", "default"); }

ZtStr ZtDirHistoryFile() { return ZtWorkspaceConfigDir() + "dir_history"; }

// The variable names the whole directory, and sub is then not added: H_VOLUME_DIR set to /v gives
// "/v/", while unset it gives "volume/" under the data directory.
ZtStr ZtDirFromEnv(const char* varName, const char* sub) {
    ZtStr v = ZtSystemGetenv(varName);
    return ZtWithTrailingSlash(v.isNull() ? ZtDataDir() + sub : v);
}

ZtStr ZtTclDirFromExecutable(const ZtStr& exePath) {
    if (exePath.isNull()) {
        std::cerr << "Could not get path of executable\n";
        return ZtStr();
    }
    // Goes up two levels, from the program to its directory and on to the one above:
    // /opt/h/bin/prog gives /opt/h, and so /opt/h/lib/tcl.
    ZtStr top = ZtDirName(ZtDirName(exePath.chars()).chars());
    if (top.isNull()) return top;
    return ZtJoinPath(ZtJoinPath(top, "lib"), "tcl");
}

// ---------------------------------------------------------------------------
// Other

void ZtSetupOlvsightDir() {
    ZtStr halvern = ZtSystemGetenv("HALVERN_OLVSIGHT_DIR");
    ZtStr zelk = ZtSystemGetenv("ZELK_OLVSIGHT_DIR");
    if (!halvern.isNull()) {
        ZtExportDir("ZELK_OLVSIGHT_DIR", halvern);
    } else if (!zelk.isNull()) {
        ZtExportDir("HALVERN_OLVSIGHT_DIR", zelk);
    } else {
        ZtStr dir = ZtJoinPath(ZtTempDir(), "olvsight");
        ZtExportDir("HALVERN_OLVSIGHT_DIR", dir);
        ZtExportDir("ZELK_OLVSIGHT_DIR", dir);
    }
}

// Kept as given, without the trailing slash that the directory setters add.
void ZtSetAuxPath(const ZtStr& path) { state().auxPath = path; }

ZtStr ZtAuxPath() { return state().auxPath; }
