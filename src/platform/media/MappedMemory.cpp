#include "platform/media/MappedMemory.h"

#include <sys/mman.h>

#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace zelvo {

namespace {

constexpr std::size_t kHugePage = 2u << 20;

// Decoders read up to this far past a plane's end, and want each plane on this boundary.
constexpr std::size_t kPlanePadding = 16 + 64;
constexpr std::size_t kPlaneAlignment = 64;

void unmapBuffer(void* opaque, std::uint8_t* data) {
    MappedMemory::unmap(data, reinterpret_cast<std::size_t>(opaque));
}

// Small pictures stay on the heap, zeroed as FFmpeg's own pool does them.
AVBufferRef* allocatePicture(std::size_t bytes) {
    return bytes >= MappedMemory::kSmallestMapped ? allocateMappedBuffer(bytes) : av_buffer_allocz(bytes);
}

// A decoder's pool of whole pictures, replaced when the picture size changes. Called from the
// decoder's own threads, several at once under frame threading: the mutex covers the pool pointer,
// its replacement and every take from it (a picture goes back to its pool under the pool's own lock).
struct MappedPictures {
    std::mutex mutex;
    AVBufferPool* pool = nullptr;
    std::size_t pictureBytes = 0;

    ~MappedPictures() { av_buffer_pool_uninit(&pool); }  // the pool goes with its last picture
};

// The planes of one picture laid out as FFmpeg's default allocator lays them, in one buffer.
struct PictureLayout {
    int linesize[4] = {};
    std::size_t offset[4] = {};
    int planes = 0;
    std::size_t bytes = 0;
};

bool layOut(AVCodecContext* context, const AVFrame* frame, PictureLayout& layout) {
    const auto format = static_cast<AVPixelFormat>(frame->format);
    int width = frame->width, height = frame->height;
    int strideAlign[AV_NUM_DATA_POINTERS] = {};
    avcodec_align_dimensions2(context, &width, &height, strideAlign);
    // Widen until every plane's row length is a multiple of what the decoder's vector code needs.
    for (;;) {
        if (av_image_fill_linesizes(layout.linesize, format, width) < 0) return false;
        bool aligned = true;
        for (int i = 0; i < 4; ++i) {
            if (strideAlign[i] > 0 && layout.linesize[i] % strideAlign[i] != 0) aligned = false;
        }
        if (aligned) break;
        width += width & ~(width - 1);
    }
    std::ptrdiff_t linesizes[4] = {};
    for (int i = 0; i < 4; ++i) linesizes[i] = layout.linesize[i];
    std::size_t sizes[4] = {};
    if (av_image_fill_plane_sizes(sizes, format, height, linesizes) < 0) return false;
    std::size_t end = 0;
    for (int i = 0; i < 4 && sizes[i] != 0; ++i) {
        layout.offset[i] = (end + kPlaneAlignment - 1) / kPlaneAlignment * kPlaneAlignment;
        end = layout.offset[i] + sizes[i] + kPlanePadding;
        layout.planes = i + 1;
    }
    layout.bytes = end;
    return layout.planes > 0;
}

int getMappedPicture(AVCodecContext* context, AVFrame* frame, int flags) {
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    constexpr auto kOwnLayout = AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM;
    PictureLayout layout;
    if (format == nullptr || (format->flags & kOwnLayout) != 0 ||
        (context->codec->capabilities & AV_CODEC_CAP_DR1) == 0 || !layOut(context, frame, layout)) {
        return avcodec_default_get_buffer2(context, frame, flags);
    }
    auto* pictures = static_cast<MappedPictures*>(context->opaque);
    {
        const std::lock_guard lock(pictures->mutex);
        if (pictures->pictureBytes != layout.bytes) {
            av_buffer_pool_uninit(&pictures->pool);
            pictures->pool = av_buffer_pool_init(layout.bytes, allocatePicture);
            pictures->pictureBytes = pictures->pool != nullptr ? layout.bytes : 0;
        }
        if (pictures->pool != nullptr) frame->buf[0] = av_buffer_pool_get(pictures->pool);
    }
    if (frame->buf[0] == nullptr) return AVERROR(ENOMEM);
    for (int i = 0; i < layout.planes; ++i) {
        frame->data[i] = frame->buf[0]->data + layout.offset[i];
        frame->linesize[i] = layout.linesize[i];
    }
    frame->extended_data = frame->data;
    return 0;
}

}  // namespace

MappedMemory MappedMemory::map(std::size_t bytes) {
    // The tail of the last huge page is wasted, but a frame's tail in small pages cost as much to
    // fault in as the rest of it.
    const std::size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    const std::size_t reserve = length + kHugePage;
    void* raw = mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return {};
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t end = start + reserve;
    if (end > aligned + length) munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    auto* data = reinterpret_cast<std::uint8_t*>(aligned);
    // Advice only: without huge pages it is still zeroed memory.
    madvise(data, length, MADV_HUGEPAGE);
    return {data, length};
}

void MappedMemory::unmap(std::uint8_t* data, std::size_t mappedBytes) {
    if (data != nullptr) munmap(data, mappedBytes);
}

AVBufferRef* allocateMappedBuffer(std::size_t bytes) {
    const MappedMemory memory = MappedMemory::map(bytes);
    if (memory.data == nullptr) return nullptr;
    AVBufferRef* buffer =
        av_buffer_create(memory.data, bytes, unmapBuffer, reinterpret_cast<void*>(memory.mappedBytes), 0);
    if (buffer == nullptr) MappedMemory::unmap(memory.data, memory.mappedBytes);
    return buffer;
}

void decodeIntoMappedMemory(AVCodecContext* context) {
    if (context->opaque != nullptr) return;  // someone else's
    context->opaque = new MappedPictures;
    context->get_buffer2 = getMappedPicture;
#if FF_API_THREAD_SAFE_CALLBACKS
    // The pool is locked, so frame threads may call in at once; without the mark FFmpeg warns on
    // every decoder it opens with them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    context->thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
}

void freeCodecContext(AVCodecContext* context) {
    if (context == nullptr) return;
    MappedPictures* pictures =
        context->get_buffer2 == getMappedPicture ? static_cast<MappedPictures*>(context->opaque) : nullptr;
    avcodec_free_context(&context);  // joins the decoder's threads first
    delete pictures;
}

}  // namespace zelvo
