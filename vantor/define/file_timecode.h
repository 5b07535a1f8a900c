#pragma once
// File timecode and metadata sources of the FFmpeg decoder: the stream and
// container tags, the XML blocks carried inside media files (broadcast-wave
// iXML, Sony NonRealTimeMeta, Panasonic clip XML) and the final choice of the
// file timecode. The decoder calls them in this order for every file:
//   getStreamMateData (per stream) -> readBwfTimecode -> getFormatMateData
//   -> getFileXMLMateData -> getFileTC

#include <istream>
#include <string>

extern "C" {
#include <libavutil/dict.h>
struct AVStream;
struct AVFormatContext;
}

#include "define/records.h"

// Every tag of one stream into out (cleared first), in dictionary order; the
// "timecode" tag, and an "artist" tag of the form TC=<timecode>, set the file
// timecode (a later stream overwrites an earlier one). Returns out.
MapString getStreamMateData(const AVDictionary* tags, MapString& out, MediaFileInfo& info);
MapString getStreamMateData(const AVStream* stream, MapString& out, MediaFileInfo& info);

// The container-level tags: every tag into mateData, then the camera, date,
// timecode, time reference and comment-line rules.
void getFormatMateData(const AVDictionary* tags, MediaFileInfo& info);
void getFormatMateData(const AVFormatContext* context, MediaFileInfo& info);

// XML metadata: the Sony XAVC meta box, the iXML chunk or Panasonic XML already in
// xmlMateData, or an XML block found by scanning the media file (path: UTF-8).
void getFileXMLMateData(const std::string& path, MediaFileInfo& info);

// Settles the file timecode, its rate and drop-frame flag, and logs BWF_TIMECODE
// for broadcast-wave files.
void getFileTC(MediaFileInfo& info);

// Timecode text of timeCode.timeReference at the first audio track's sample rate,
// or empty when there is no positive time reference or no usable audio track.
std::string calculateFileTC2(const MediaFileInfo& info);

// The iXML TIMECODE_RATE "num/den" found in the first 100 lines of the file, 0 when none.
float getIXMLTimecodeRate(const std::string& path);

// The first XML block beginning "<ClipMain", "<BWFXML>" or "<NonRealTimeMeta" in the
// head of the stream, else in its last 5000 bytes; line feeds dropped. Empty when none.
std::string scanEmbeddedXml(std::istream& in);

// "num/den" as num / den in single precision; 0 for any other form or den 0.
float parseRateFraction(const std::string& text);
