#include "audiomov/audio_mov_writer.h"

#include <stdexcept>

// Placeholder until the remuxer lands.
void AudioMovWriter(const std::string&, int32_t, const std::string&)
{
    throw std::runtime_error("audio MOV writer not available");
}
