#pragma once
// Camera metadata through the exiftool program: make, model, serial number,
// dates and the Panasonic clip XML. exiftool runs as a child process with an
// argument vector (never through a shell) and a time limit; a missing program,
// a hang or unreadable output costs the file its camera metadata, never its import.

#include <chrono>
#include <string>

#include "define/records.h"

// Runs exiftool on the file and copies the camera keys into info. True when exiftool
// printed something (even if the JSON then did not parse); false when it could not
// be found or started, timed out, or printed nothing. Callers may ignore the result.
bool getFileInfoByExifTool(const std::string& path, MediaFileInfo& info);

// Applies exiftool's JSON output (an array of one object per file) to info.
// Logs parse errors; keys applied before an error stay. Used by getFileInfoByExifTool.
void applyExifToolJson(const std::string& path, const std::string& output, MediaFileInfo& info);

// The exiftool program used: an "exiftool" folder beside the executable first, then PATH.
// Empty when none is found.
std::string findExifTool();

// Ends every exiftool process still running (the application does so when its main
// window closes). The waiting imports see the end of the output and carry on.
void terminateExifToolProcesses();

// Overrides, mainly for tests: the program to run (empty = search as above) and the
// time after which a running exiftool is killed (default 60 s).
void setExifToolProgram(const std::string& program);
void setExifToolTimeout(std::chrono::milliseconds timeout);
