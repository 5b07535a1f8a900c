#pragma once
// Camera metadata through the exiftool program: make, model, serial number,
// dates and the Panasonic clip XML. exiftool runs as a child process with an
// argument vector (never through a shell) and a time limit; a missing program,
// a hang or unreadable output costs the file its camera metadata, never its import.

#include <chrono>
#include <csignal>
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

// Ends every exiftool process still running (the application does so at its end). The
// waiting imports see the end of the output and carry on.
void terminateExifToolProcesses();
// Ends only those started on a thread inside an ExifToolOwnerScope of `owner`.
void terminateExifToolProcesses(const void* owner);

// While it lives, the exiftool processes the calling thread starts belong to `owner`
// (an import's workers name their library), so that one owner's end leaves the
// children of another alone.
class ExifToolOwnerScope {
public:
    explicit ExifToolOwnerScope(const void* owner);
    ~ExifToolOwnerScope();
    ExifToolOwnerScope(const ExifToolOwnerScope&) = delete;
    ExifToolOwnerScope& operator=(const ExifToolOwnerScope&) = delete;

private:
    const void* previous;
};

// Overrides, mainly for tests: the program to run (empty = search as above) and the
// time after which a running exiftool is killed (default 60 s).
void setExifToolProgram(const std::string& program);
void setExifToolTimeout(std::chrono::milliseconds timeout);

// The signals an exiftool child starts with ignored, whatever their action in this
// process has become since (a library may have put one back to its default): those
// the process's starter set to be ignored. Their action is set to ignored again in
// this process as each child starts, so the caller must hold them blocked in
// every thread for good. None unless set.
void setExifToolIgnoredSignals(const sigset_t& ignored);
