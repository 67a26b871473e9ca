// Where the system's files live: the base directory (the installation) and
// the data directory (the current workspace with its fixed sub-directories),
// resolved from the environment with fixed fall-backs, the names of the
// variables that hold them, and the environment interface the resolution
// reads through (the process environment or an overlay over a layout).
//
// Every directory returned here ends in '/'; values exported to the
// environment do not.
#pragma once

#include "base/ZtStr.h"

// --- Environment objects

// An environment to read and set variables in. getenv gives a malloc'ed copy
// (the caller frees it), null for a variable that is not set and an empty
// copy for one set to the empty text.
class ZtAbstractEnv {
public:
    virtual char* getenv(const char* name) = 0;
    virtual void setenv(const char* name, const char* value) = 0;

protected:
    ZtAbstractEnv() = default;
    ~ZtAbstractEnv() = default;
};

// The process environment; setenv replaces an existing value.
class ZtSystemEnv final : public ZtAbstractEnv {
public:
    char* getenv(const char* name) override;
    void setenv(const char* name, const char* value) override;
};

struct ZtDirLayout;

// An overlay: HALVERN_DATA_DIR and HALVERN_DIR are the layout's data and
// base directories (without the trailing '/'), set or not; every other name
// is read from the layout's environment. setenv does nothing.
class VirtualEnv final : public ZtAbstractEnv {
public:
    explicit VirtualEnv(ZtDirLayout* l) : layout(l) {}
    char* getenv(const char* name) override;
    void setenv(const char* name, const char* value) override;

    ZtDirLayout* layout;
};

// The references through which the base and data directories are resolved.
// The free functions below use one over the process-wide state and the
// process environment.
struct ZtDirLayout {
    ZtStr* halvernDataDirAtStart;  // HALVERN_DATA_DIR at start-up, or null
    ZtStr* zelkDataDirAtStart;     // ZELK_DATA_DIR at start-up, or null
    ZtStr* defaultDataDir;         // <base>workspace/default once computed
    ZtStr* baseDirCache;           // the resolved base directory, with '/'
    ZtAbstractEnv* env;
    bool* productMode;
    ZtStr* defaultBase;            // $HOME/Documents/halvern once computed

    // The base directory: HALVERN_DIR, (in product mode) QU_DIR, ZELK_DIR,
    // else $HOME/Documents/halvern; resolved once and cached.
    ZtStr& baseDir();
    // The data directory: the start-up value of HALVERN_DATA_DIR, else of
    // ZELK_DATA_DIR, else <base>workspace/default, which is then exported to
    // ZELK_DATA_DIR, HALVERN_DATA_DIR and QU_DATA_DIR.
    ZtStr& dataDir();
};

// The layout over the process-wide state and the process environment.
ZtDirLayout ZtProcessDirLayout();

// --- Environment access (without an environment object: the process's)

ZtStr ZtGetEnvStr(const char* name, ZtAbstractEnv* env);
ZtStr ZtSystemGetenv(const char* name);
// A variable that is not set ends the process with status 1 after
// "Environment variable '<name>' not defined." on standard error (the
// name's control characters escaped).
char* ZtRequireEnvChars(const char* name, ZtAbstractEnv* env);
ZtStr ZtRequireEnvStr(const char* name, ZtAbstractEnv* env);
ZtStr ZtRequireSystemEnv(const char* name);
// Sets the variable in the process environment to value without one
// trailing '/'.
void ZtExportDir(const char* name, const ZtStr& value);

// --- Base and data directory

ZtStr& ZtBaseDir();
const char* ZtBaseDirChars();
ZtStr& ZtDataDir();
void ZtSetBaseDir(const ZtStr& path);
void ZtSetBaseDir(const char* path);
// Replaces the data directory; nothing is exported.
void ZtSetDataDir(const ZtStr& path);
// A data-directory variable was set at start-up, or the data directory has
// been set or resolved since.
bool ZtDataDirWasSet();
// HALVERN_DATA_DIR or ZELK_DATA_DIR was set when the process started;
// whatever was resolved or set since does not count.
bool ZtDataDirVarSetAtStart();
bool ZtBaseDirVarIsSet();
bool ZtBaseDirKnown();
bool ZtHasBaseDir();

// --- Variable names

ZtStr ZtDataDirVarName();
ZtStr ZtBaseDirVarName();
ZtStr ZtMaterialLibVarName();
ZtStr ZtZelkDirVarName();
ZtStr ZtQuorilDirVarName();
ZtStr ZtHalvernDirVarName();
ZtStr ZtZelkDataDirVarName();
ZtStr ZtHalvernDataDirVarName();
ZtStr ZtQuorilDataDirVarName();

bool ZtProductMode();
// Turns product mode on and names the product "Quoril".
void ZtEnableProductMode();
void ZtSetProductName(const ZtStr& name);
ZtStr ZtProductName();

// --- Sub-directories

ZtStr ZtBinDir();
ZtStr ZtTcllibDir();
ZtStr ZtAnimDir();
ZtStr ZtWorkspaceConfigDir();
ZtStr ZtCaptureDir();
ZtStr ZtProbSpecDir();
ZtStr ZtSubjectDir();
ZtStr ZtCalibDir();
ZtStr ZtModelDir();
ZtStr ZtDofDir();
ZtStr ZtScalingDir();
ZtStr ZtHtrDir();
ZtStr ZtBvhDir();
ZtStr ZtMotionDir();
ZtStr ZtViewpointDir();
ZtStr ZtFlipbookDir();
ZtStr ZtAudioDir();
ZtStr ZtCameraDir();
ZtStr ZtThresholdsDir();
ZtStr ZtMasksDir();
ZtStr ZtCdfDir();
ZtStr ZtCharmapDir();
ZtStr ZtSliderProjectDir();
ZtStr ZtCspDir();
ZtStr ZtFfdDir();
ZtStr ZtMarkerDir();

// <base>lib/tcl/ when that is a directory, else the lib/tcl directory beside
// the one holding the executable; null when neither can be formed.
ZtStr ZtTclLibDir();
ZtStr ZtVolumeDir();
ZtStr ZtConfigDir();
// The standard place of the directory-history file.
ZtStr ZtDirHistoryFile();
// The value of varName when set, else <data>sub; with a trailing '/'.
ZtStr ZtDirFromEnv(const char* varName, const char* sub);
// <dir of dir of exePath>/lib/tcl (no trailing '/'); null for a null path
// (after a message on standard error) or one too short to have that parent.
ZtStr ZtTclDirFromExecutable(const ZtStr& exePath);

// --- Other

// Makes HALVERN_OLVSIGHT_DIR and ZELK_OLVSIGHT_DIR agree, defaulting both to
// /var/tmp/olvsight.
void ZtSetupOlvsightDir();
void ZtSetAuxPath(const ZtStr& path);
ZtStr ZtAuxPath();
