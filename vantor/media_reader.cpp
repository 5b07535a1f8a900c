/*
 * Chooses a decoder for one path when constructed and passes later calls on to it. The choice is
 * an installed factory if there is one, otherwise the R3D or the FFmpeg decoder by extension. When
 * the path is refused or the constructor throws, decoder_ stays empty and the calls answer -1 or
 * an empty string.
 */
#include "media_reader.h"

#include <mutex>

#include "define/log.h"
#include "define/utils.h"
#include "ffmpegDecoder/ffmpeg_decoder.h"
#include "r3dDecoder/r3d_decoder.h"

namespace {

std::mutex& factoryMutex()
{
    static std::mutex m;
    return m;
}

// The slot is shared by the whole process; hold factoryMutex while touching it.
MediaReader::DecoderFactory& factorySlot()
{
    static MediaReader::DecoderFactory factory;
    return factory;
}

}  // namespace

bool MediaReader::isR3dPath(const std::string& path)
{
    const auto dot = path.rfind('.');
    const std::string ext = dot == std::string::npos ? path : path.substr(dot + 1);
    // Matches these two spellings anywhere after the last dot; a path without a dot is searched
    // whole.
    return ext.find("R3D") != std::string::npos || ext.find("r3d") != std::string::npos;
}

void MediaReader::setDecoderFactory(DecoderFactory factory)
{
    std::lock_guard lock(factoryMutex());
    factorySlot() = std::move(factory);
}

MediaReader::MediaReader(const std::string& path)
{
    DecoderFactory factory;
    {
        // The factory is copied under the lock and run after it is released, so a slow file open
        // does not hold up other readers.
        std::lock_guard lock(factoryMutex());
        factory = factorySlot();
    }
    // An installed factory bypasses this check, so it may be given paths that do not exist on
    // disk.
    if (!factory) {
        // The decoders, exiftool and MediaInfo all open the path; a FIFO or a device would
        // block them for ever, a folder or a broken link only fails slowly.
        notImportable_ = NonRegularFileStatus(path);
        if (!notImportable_.empty()) {
            LOG_WARN("MEDIA_NOT_IMPORTABLE path={} status={}", path, notImportable_);
            return;
        }
    }
    try {
        if (factory)
            decoder_ = factory(path);
        else if (isR3dPath(path))
            decoder_ = std::make_shared<R3dDecoder>(path);
        else
            decoder_ = std::make_shared<FfmpegDecoder>(path);
    } catch (const std::exception& e) {
        // The exception stops here; the caller learns of it from the result of later calls.
        LOG_ERROR("decoder for {} failed: {}", path, e.what());
        decoder_.reset();
    }
}

int MediaReader::getMediaFileInfo(std::shared_ptr<MediaFileInfo> info, int firstFrameWidth, int firstFrameHeight,
                                  bool readAudioTC, MXFImportAudioType mxfImportAudioType)
{
    if (!decoder_ || !info) {
        LOG_WARN("not init or init fail. fileUrl: {}, width: {} height: {} readAudioTC: {}, type: {}",
                 info ? info->sourceURL : std::string(), firstFrameWidth, firstFrameHeight, readAudioTC,
                 static_cast<int32_t>(mxfImportAudioType));
        return -1;
    }
    return decoder_->getMediaFileInfo(std::move(info), firstFrameWidth, firstFrameHeight, readAudioTC,
                                      mxfImportAudioType);
}

std::string MediaReader::readAudioTC(std::shared_ptr<MediaFileInfo> info, int trackID, int channelID, int offset)
{
    if (!decoder_ || !info) {
        LOG_WARN("not init or init fail. fileUrl: {}, trackID: {} channelID: {} offset: {}",
                 info ? info->sourceURL : std::string(), trackID, channelID, offset);
        return {};
    }
    return decoder_->readAudioTC(std::move(info), trackID, channelID, offset);
}
