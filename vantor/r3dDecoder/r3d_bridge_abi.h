#pragma once
// The C table a bridge library exports so that the decoder can reach the RED R3D
// SDK without linking it. A bridge is built against the SDK, installed as
// kR3dBridgeLibrary in the folder named by R3DSDKPATH, and exports
// VANTOR_R3D_BRIDGE_ENTRY returning a table of this layout.
//
// Text answers write at most `size` bytes including a terminating NUL into `out`
// and return the full length of the text (without the NUL), so a caller can retry
// with a larger buffer.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VANTOR_R3D_BRIDGE_VERSION 1u
#define VANTOR_R3D_BRIDGE_ENTRY "vantor_r3d_bridge"

typedef struct VantorR3dBridge {
    uint32_t version;  // VANTOR_R3D_BRIDGE_VERSION
    uint32_t size;     // sizeof(VantorR3dBridge) of the bridge's build

    int32_t (*initialize)(const char* libraryFolder);  // 0 = ready
    void (*finalize)(void);

    void* (*openClip)(const char* path, int32_t* loadStatus);  // loadStatus 0 = loaded
    void (*closeClip)(void* clip);

    uint64_t (*fileCount)(void* clip);
    uint64_t (*videoTrackCount)(void* clip);
    int32_t (*width)(void* clip);
    int32_t (*height)(void* clip);
    float (*videoFrameRate)(void* clip);
    uint64_t (*videoFrameCount)(void* clip);
    size_t (*timecodeOfFirstFrame)(void* clip, char* out, size_t size);
    float (*timecodeFrameRate)(void* clip);
    uint64_t (*audioChannelCount)(void* clip);

    size_t (*metadataText)(void* clip, const char* key, char* out, size_t size);
    int64_t (*metadataInt)(void* clip, const char* key);
    uint64_t (*metadataCount)(void* clip);
    size_t (*metadataKeyAt)(void* clip, uint64_t index, char* out, size_t size);
    size_t (*metadataTextAt)(void* clip, uint64_t index, char* out, size_t size);

    int32_t (*decodeVideoFrame)(void* clip, uint64_t frame, uint32_t decodeMode, uint32_t pixelType, void* buffer,
                                size_t bufferSize, size_t bytesPerRow);
} VantorR3dBridge;

typedef const VantorR3dBridge* (*VantorR3dBridgeEntry)(void);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
inline constexpr const char* kR3dBridgeLibrary = "libvantor_r3d_bridge.so";
#endif
