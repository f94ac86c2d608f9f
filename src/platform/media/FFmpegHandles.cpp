#include "platform/media/FFmpegHandles.h"

#include "platform/media/MappedMemory.h"

#include <new>

namespace zelvo::ff {

void CodecContextDeleter::operator()(AVCodecContext* p) const { freeCodecContext(p); }

FramePtr makeFrame() {
    FramePtr frame(av_frame_alloc());
    if (!frame) throw std::bad_alloc();
    return frame;
}

PacketPtr makePacket() {
    PacketPtr packet(av_packet_alloc());
    if (!packet) throw std::bad_alloc();
    return packet;
}

std::string errorText(int averror) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(averror, text, sizeof text);
    return text;
}

}  // namespace zelvo::ff
