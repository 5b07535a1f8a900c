/*
 * Turns decoded pictures into a canvas-sized BGRA thumbnail and picks which picture of the stream
 * to keep. The grabber takes packets through sendPacket, pulls out whatever pictures the decoder
 * has ready, and passes each to convertFirstFrame, which relies on fitFrameToCanvas for the
 * geometry. The first converted picture waits in firstImage_, while a later one goes straight into
 * the record and sets final_, after which further packets are ignored. finish must follow the last
 * packet, since it drains the decoder and falls back to the waiting picture.
 */
#include "ffmpegDecoder/first_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "define/log.h"

// Works out the size as displayed first, then derives the size the scaler needs. For example,
// 1920x1080 turned by 90 on a 320x180 canvas is shown as 1080x1920, so the scale is min(0.296,
// 0.09375) and the placed size is 101x180. The scaler gets 180x101, and the offsets are 109 and 0.
std::optional<CanvasPlacement> fitFrameToCanvas(int32_t pictureWidth, int32_t pictureHeight, int32_t canvasWidth,
                                                int32_t canvasHeight, int32_t rotation)
{
    if (pictureWidth <= 0 || pictureHeight <= 0 || canvasWidth <= 0 || canvasHeight <= 0) return std::nullopt;
    const bool turned = rotation == 90 || rotation == 270;
    const int32_t shownWidth = turned ? pictureHeight : pictureWidth;
    const int32_t shownHeight = turned ? pictureWidth : pictureHeight;
    const double scale = std::min(static_cast<double>(canvasWidth) / shownWidth,
                                  static_cast<double>(canvasHeight) / shownHeight);
    CanvasPlacement p;
    // The lower bound keeps very flat pictures visible: 10000x10 on 100x100 scales to a height of
    // 0.1, which rounds to 0 and is raised to 1. The upper bound keeps the copy loop inside the
    // canvas.
    p.placedWidth = static_cast<int32_t>(std::clamp<double>(std::round(shownWidth * scale), 1, canvasWidth));
    p.placedHeight = static_cast<int32_t>(std::clamp<double>(std::round(shownHeight * scale), 1, canvasHeight));
    // Scaling happens before turning, so for 90 and 270 the sides are swapped back here.
    p.scaledWidth = turned ? p.placedHeight : p.placedWidth;
    p.scaledHeight = turned ? p.placedWidth : p.placedHeight;
    p.offsetX = (canvasWidth - p.placedWidth) / 2;
    p.offsetY = (canvasHeight - p.placedHeight) / 2;
    return p;
}

std::vector<uint8_t> convertFirstFrame(const AVFrame* picture, int32_t rotation, int32_t canvasWidth,
                                       int32_t canvasHeight)
{
    if (!picture) return {};
    const auto placement = fitFrameToCanvas(picture->width, picture->height, canvasWidth, canvasHeight, rotation);
    if (!placement) return {};
    const CanvasPlacement& p = *placement;

    SwsContext* scaler =
        sws_getContext(picture->width, picture->height, static_cast<AVPixelFormat>(picture->format), p.scaledWidth,
                       p.scaledHeight, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) return {};

    const int stride = p.scaledWidth * 4;
    // A little slack behind the rows: vectorised scalers may touch a few bytes past a line.
    std::vector<uint8_t> scaled(static_cast<std::size_t>(stride) * p.scaledHeight + 64);
    uint8_t* dst[4] = {scaled.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {stride, 0, 0, 0};
    const int rows = sws_scale(scaler, picture->data, picture->linesize, 0, picture->height, dst, dstStride);
    sws_freeContext(scaler);
    if (rows < 0) return {};

    std::vector<uint8_t> canvas(static_cast<std::size_t>(canvasWidth) * canvasHeight * 4, 0);
    // Every fourth byte is alpha; setting it makes the zeroed canvas opaque black around the
    // picture.
    for (std::size_t i = 3; i < canvas.size(); i += 4) canvas[i] = 255;

    const int32_t sw = p.scaledWidth;
    const int32_t sh = p.scaledHeight;
    for (int32_t y = 0; y < sh; ++y) {
        const uint8_t* row = scaled.data() + static_cast<std::size_t>(y) * stride;
        for (int32_t x = 0; x < sw; ++x) {
            int32_t cx;
            int32_t cy;
            // Maps each scaled pixel to its turned position. At 90 the source's top-left pixel
            // lands at column sh - 1, row 0, the top right corner, which is a clockwise turn. Here
            // sh equals placedWidth, so the result stays within the placed area.
            switch (rotation) {
            case 90:
                cx = sh - 1 - y;
                cy = x;
                break;
            case 180:
                cx = sw - 1 - x;
                cy = sh - 1 - y;
                break;
            case 270:
                cx = y;
                cy = sw - 1 - x;
                break;
            default:
                cx = x;
                cy = y;
                break;
            }
            cx += p.offsetX;
            cy += p.offsetY;
            std::memcpy(canvas.data() + (static_cast<std::size_t>(cy) * canvasWidth + cx) * 4, row + x * 4, 4);
        }
    }
    return canvas;
}

FirstFrameGrabber::FirstFrameGrabber(AVCodecContext* decoder, MediaFileInfo* info, std::string path,
                                     int32_t rotation, int32_t canvasWidth, int32_t canvasHeight, int* resultCode)
    : decoder_(decoder),
      info_(info),
      path_(std::move(path)),
      rotation_(rotation),
      canvasWidth_(canvasWidth),
      canvasHeight_(canvasHeight),
      resultCode_(resultCode)
{
}

FirstFrameGrabber::~FirstFrameGrabber()
{
    avcodec_free_context(&decoder_);
}

void FirstFrameGrabber::sendPacket(const AVPacket* packet, AVFrame* frame)
{
    if (!decoder_ || final_) return;
    const int result = avcodec_send_packet(decoder_, packet);
    // Holds the latest send result; a failed conversion in receivePictures may then replace it
    // with -2.
    if (resultCode_) *resultCode_ = result;
    receivePictures(frame);
}

void FirstFrameGrabber::receivePictures(AVFrame* frame)
{
    // Any negative result ends the loop, whether the decoder wants more input, is fully drained or
    // has failed.
    while (avcodec_receive_frame(decoder_, frame) >= 0) {
        std::vector<uint8_t> image = convertFirstFrame(frame, rotation_, canvasWidth_, canvasHeight_);
        // A failed conversion leaves counter_ alone, so the next picture takes the same role.
        if (image.empty()) {
            if (resultCode_) *resultCode_ = -2;
            LOG_WARN("VIDEO_THUMBNAIL_CONVERSION_FAILED path: {} encoded: {}x{} rotation: {} canvas: {}x{}", path_,
                     frame->width, frame->height, rotation_, canvasWidth_, canvasHeight_);
        } else if (counter_ == 1) {
            firstImage_ = std::move(image);
            ++counter_;
        } else {
            if (info_) {
                info_->imageData = std::move(image);
                info_->imageWidth = canvasWidth_;
                info_->imageHeight = canvasHeight_;
            }
            final_ = true;
            ++counter_;
        }
        av_frame_unref(frame);
    }
}

void FirstFrameGrabber::finish(AVFrame* frame)
{
    if (!decoder_) return;
    // A decoder that delays its output (reordering, frame threads) may still hold the
    // picture of a key frame sent within the budget: drain it.
    if (!final_ && avcodec_send_packet(decoder_, nullptr) >= 0) receivePictures(frame);
    // Image data already in the record is kept; the fallback applies only when there is none.
    if (info_ && info_->imageData.empty()) {
        LOG_INFO("{}, not found second key frame, use first key frame", info_->sourceURL);
        info_->imageData = std::move(firstImage_);
        info_->imageWidth = canvasWidth_;
        info_->imageHeight = canvasHeight_;
    }
}
