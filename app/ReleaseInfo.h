// The editor's release: its number, the maker's notice shown with it, and
// the release notes that Help > On Changes shows.
#pragma once

extern const char VarkoReleaseNumber[];  // "0.7.11"
extern const char VarkoNotice[];
extern const char VarkoReleaseNotes[];
