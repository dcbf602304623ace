#pragma once

#include <cstdint>
#include <vector>

// One turn's worth of captured sound: 16-bit values, channels interleaved.
struct AudioPacket {
    std::vector<int16_t> samples;
    // The sound server marked (part of) the data as silence or a gap.
    bool silent = false;
};

enum class AudioRead {
    Packet,  // data arrived since the last read
    Nothing, // connected, but nothing arrived
    Lost,    // the sound server went away; Close and Open again later
};

// Where the capture loop gets the sound the desktop plays. The loop owns it
// and calls it from its own thread only.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Connects and starts recording; false when no sound output can be heard
    // (no server, no output, a refused format).
    virtual bool Open() = 0;
    // Takes everything that arrived since the last read.
    virtual AudioRead Read(AudioPacket& packet) = 0;
    virtual void Close() = 0;
};
