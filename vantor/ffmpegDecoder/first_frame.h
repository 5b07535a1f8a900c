#pragma once
// The first-frame picture of a video: a key-frame picture near the start of the
// picture stream, scaled to fit a canvas, turned by the display rotation, centred
// on opaque black and stored as BGRA rows from the top.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "define/records.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

struct CanvasPlacement {
    int32_t scaledWidth = 0;   // picture after scaling, before rotation
    int32_t scaledHeight = 0;
    int32_t placedWidth = 0;   // turned picture on the canvas
    int32_t placedHeight = 0;
    int32_t offsetX = 0;       // its top-left corner on the canvas
    int32_t offsetY = 0;
};

// Where a picture of the given size, turned clockwise by rotation, lands on the
// canvas; nothing when any size is not positive.
std::optional<CanvasPlacement> fitFrameToCanvas(int32_t pictureWidth, int32_t pictureHeight, int32_t canvasWidth,
                                                int32_t canvasHeight, int32_t rotation);

// canvasWidth x canvasHeight BGRA pixels of the picture; empty on failure.
std::vector<uint8_t> convertFirstFrame(const AVFrame* picture, int32_t rotation, int32_t canvasWidth,
                                       int32_t canvasHeight);

// Feeds key-frame packets of the picture stream to its decoder during the reading
// pass and keeps the picture of the second decoded key frame (the first one as a
// fallback). Owns the decoder context it is given.
class FirstFrameGrabber {
public:
    FirstFrameGrabber(AVCodecContext* decoder, MediaFileInfo* info, std::string path, int32_t rotation,
                      int32_t canvasWidth, int32_t canvasHeight, int* resultCode);
    ~FirstFrameGrabber();
    FirstFrameGrabber(const FirstFrameGrabber&) = delete;
    FirstFrameGrabber& operator=(const FirstFrameGrabber&) = delete;

    bool isFinal() const { return final_; }
    // A key-frame packet of the picture stream.
    void sendPacket(const AVPacket* packet, AVFrame* frame);
    // End of the pass: drains the decoder of pictures it still holds, then stores the
    // first picture when no second one was found.
    void finish(AVFrame* frame);

private:
    void receivePictures(AVFrame* frame);

    AVCodecContext* decoder_ = nullptr;
    MediaFileInfo* info_ = nullptr;
    std::string path_;
    int32_t rotation_ = 0;
    int32_t canvasWidth_ = 0;
    int32_t canvasHeight_ = 0;
    int* resultCode_ = nullptr;
    int32_t counter_ = 1;
    std::vector<uint8_t> firstImage_;
    bool final_ = false;
};
