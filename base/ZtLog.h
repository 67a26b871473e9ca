// The log file shared by every run of the program on the machine: one
// time-stamped line per ZtLog call, appended to "default.log" in the
// temporary directory. A log grown past the size limit is moved aside to
// "default.last_log" first, so at most two logs exist. Problems with the log
// go to standard error and never stop the caller.
//
// The log is only ever written through a descriptor opened without following
// a symbolic link, and only when it is a regular file of the effective user
// (created with mode 0600): a link or a file planted at the log path by
// someone else is not written.
#pragma once

#include "base/ZtStr.h"

#include <ostream>

// Appends "(mm/dd/yyyy hh:mm:ss) message" (after the name prefix and ": "
// when one is set). The message is cut at 1023 characters. Text of outside
// origin is passed as the argument of "%s", never as the format.
void ZtLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The name written with ": " before each line and each message to standard
// error; null (the default) writes none.
void ZtLogSetName(const ZtStr& name);
// The log file; "/var/tmp/default.log" by default.
void ZtLogSetPath(const ZtStr& path);
ZtStr ZtLogPath();
// Where a full log is moved; "/var/tmp/default.last_log" by default.
void ZtLogSetLastPath(const ZtStr& path);
ZtStr ZtLogLastPath();
// A log larger than this many bytes is moved aside before the next line;
// 100000 by default.
void ZtLogSetMaxSize(long bytes);

// Deletes the last log and the log.
void ZtLogRemove();
// The name prefix and ": " when a name is set.
void ZtLogWritePrefix(std::ostream& os);
// Makes the log file an empty file of ours; false after "Unable to create
// "<path>"." on standard error.
bool ZtLogCreate();
