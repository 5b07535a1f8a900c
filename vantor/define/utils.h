#pragma once
// Small shared helpers: path pieces, text splitting, URL path encoding, UUIDs,
// the format keys that group similar clips and the channel-mute test.

#include <cstdint>
#include <string>
#include <vector>

#include "define/records.h"

std::string RemoveFileExtension(const std::string& path);
std::string GetFileExtension(const std::string& path);
std::string GetParentPath(const std::string& path);

std::vector<std::string> Split(const std::string& text, const std::string& delimiter);
std::string Join(const std::vector<std::string>& items, const std::string& separator);

// Narrow and wide conversions for file-system calls. On UTF-8 systems the narrow form is the input.
std::string Utf8ToAnsi(const std::string& text);
std::string WideToUtf8(const std::wstring& text);

std::string UrlEncodePath(const std::string& text);

// Why a path cannot be read as a media file, as one status word; empty when it names a
// regular file (links followed). The words: "directory", "fifo", "socket", "block_device",
// "character_device", "dangling_link", "link_loop", "missing", "not_regular_file" (any
// other kind) and "unreadable" (the kind cannot be told, e.g. a folder without search
// rights on the way). Opens nothing, so a FIFO or a device never blocks the caller.
std::string NonRegularFileStatus(const std::string& path);

// The name an export takes from its target: the file name at the end of the path, up to
// the first occurrence of the extension in it ("/out/cut.xml.d/day1.xml" gives day1,
// "C:/out/scene.aaf.bak" gives scene).
std::string CompositionNameFromPath(const std::string& path, const std::string& extension);

// A new random version-4 UUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::string GenerateUUID();

std::string GetAudioFormatKey(const MediaFileInfo& info);
std::string GetVideoFormatKey(const MediaFileInfo& info);

bool IsAudioChannelMuted(const AudioTrack& track, int32_t channel);
