#include "recording/InstantMovieFinish.h"

#include "platform/core/Log.h"
#include "platform/core/ThreadReaper.h"
#include "platform/media/Asset.h"
#include "platform/media/MediaInput.h"
#include "platform/media/PartialFile.h"
#include "recording/RecordingChecks.h"

#include <qcoro/qcorofuture.h>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <system_error>

namespace zelvo {

namespace {

constexpr std::string_view kIntactTail = " Your full recording is intact: open it in the editor.";

struct DictionaryGuard {
    AVDictionary* dictionary = nullptr;
    ~DictionaryGuard() { av_dict_free(&dictionary); }
};

MediaOpenOptions openOptions(MediaKinds kinds) {
    MediaOpenOptions options;
    options.kinds = kinds;
    return options;
}

int firstStreamOf(AVFormatContext* format, AVMediaType type) {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_type != type) continue;
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
        return static_cast<int>(i);
    }
    return -1;
}

// One track copied into the output: its input, the stream read from it, and where it is placed.
struct CopiedTrack {
    std::unique_ptr<MediaInput> input;
    int inputStream = -1;
    int outputStream = -1;
    std::int64_t offset600 = 0;  // placement, in 1/600 s
    ff::PacketPtr pending = ff::makePacket();
    bool hasPending = false;
    bool finished = false;
    std::int64_t lastTime = 0;  // output time base, for packets without stamps
};

// Reads the track's next packet into `pending`; a damaged or cut-off tail ends the track.
void readNext(CopiedTrack& track) {
    AVFormatContext* format = track.input->format();
    while (!track.finished) {
        av_packet_unref(track.pending.get());
        if (av_read_frame(format, track.pending.get()) < 0) {
            track.finished = true;
            track.hasPending = false;
            return;
        }
        if (track.pending->stream_index == track.inputStream) {
            track.hasPending = true;
            return;
        }
    }
}

std::int64_t stampOf(const AVPacket& packet, std::int64_t fallback) {
    if (packet.dts != AV_NOPTS_VALUE) return packet.dts;
    if (packet.pts != AV_NOPTS_VALUE) return packet.pts;
    return fallback;
}

std::string averrorMessage(const std::string& what, int averror) {
    return what + ": " + ff::errorText(averror);
}

std::optional<CopiedTrack> openAudioTrack(const std::filesystem::path& file, std::int64_t offset600) {
    try {
        CopiedTrack track;
        track.input = MediaInput::open(file, openOptions(MediaKinds::All));
        track.inputStream = firstStreamOf(track.input->format(), AVMEDIA_TYPE_AUDIO);
        if (track.inputStream < 0) throw std::runtime_error("no audio track");
        track.offset600 = offset600;
        return track;
    } catch (const std::exception& error) {
        log("[LiveCompositor] audio insert failed for ", file.filename().string(), ": ", error.what());
        return std::nullopt;
    }
}

void writeRemux(std::vector<CopiedTrack>& tracks, const InstantAudioMux& request) {
    PartialFile file = PartialFile::create(request.outputURL);
    AVFormatContext* raw = nullptr;
    int rc = avformat_alloc_output_context2(&raw, nullptr, "mov", nullptr);
    if (rc < 0 || !raw) throw std::runtime_error(averrorMessage("cannot create the movie", rc));
    OutputContextPtr output(raw);
    output->pb = file.io();

    for (auto& track : tracks) {
        const AVStream* in = track.input->format()->streams[track.inputStream];
        AVStream* out = avformat_new_stream(output.get(), nullptr);
        if (!out) throw std::bad_alloc();
        rc = avcodec_parameters_copy(out->codecpar, in->codecpar);
        if (rc < 0) throw std::runtime_error(averrorMessage("cannot copy a track", rc));
        out->codecpar->codec_tag = 0;
        out->time_base = in->time_base;
        out->disposition = in->disposition;
        for (int i = 0; i < in->nb_side_data; ++i) {
            const AVPacketSideData& side = in->side_data[i];
            std::uint8_t* copy = av_stream_new_side_data(out, side.type, side.size);
            if (!copy) throw std::bad_alloc();
            std::copy(side.data, side.data + side.size, copy);
        }
        track.outputStream = out->index;
    }
    for (const auto& item : request.metadata)
        av_dict_set(&output->metadata, item.key.c_str(), item.value.c_str(), 0);
    DictionaryGuard options;
    if (!request.metadata.empty()) av_dict_set(&options.dictionary, "movflags", "use_metadata_tags", 0);
    rc = avformat_write_header(output.get(), &options.dictionary);
    if (rc < 0) throw ffmpegWriterError(WriterErrorCode::WriteFailed, "cannot start the movie", rc);

    for (auto& track : tracks) readNext(track);
    // Packets go out in time order across the tracks, one pending packet per track, so memory
    // stays flat whatever the length.
    for (;;) {
        CopiedTrack* next = nullptr;
        std::int64_t nextTime = 0;
        AVRational nextBase{1, 1};
        for (auto& track : tracks) {
            if (!track.hasPending) continue;
            const AVRational base = track.input->format()->streams[track.inputStream]->time_base;
            const std::int64_t time =
                stampOf(*track.pending, 0) + av_rescale_q(track.offset600, {1, 600}, base);
            if (!next || av_compare_ts(time, base, nextTime, nextBase) < 0) {
                next = &track;
                nextTime = time;
                nextBase = base;
            }
        }
        if (!next) break;
        AVPacket* packet = next->pending.get();
        const AVStream* in = next->input->format()->streams[next->inputStream];
        const AVStream* out = output->streams[next->outputStream];
        av_packet_rescale_ts(packet, in->time_base, out->time_base);
        const std::int64_t shift = av_rescale_q(next->offset600, {1, 600}, out->time_base);
        if (packet->pts != AV_NOPTS_VALUE) packet->pts += shift;
        if (packet->dts != AV_NOPTS_VALUE) packet->dts += shift;
        next->lastTime = stampOf(*packet, next->lastTime);
        packet->stream_index = next->outputStream;
        packet->pos = -1;
        rc = av_interleaved_write_frame(output.get(), packet);
        if (rc < 0) throw ffmpegWriterError(WriterErrorCode::WriteFailed, "cannot write the movie", rc);
        readNext(*next);
    }
    rc = av_write_trailer(output.get());
    if (rc < 0) throw ffmpegWriterError(WriterErrorCode::WriteFailed, "cannot finish the movie", rc);
    file.commit();
}

bool samePlace(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error)) return true;
    return a.lexically_normal() == b.lexically_normal();
}

struct MovieProbe {
    int audioTrackCount = 0;
    double duration = 0;
};

MovieProbe probeMovie(const std::filesystem::path& file) {
    MovieProbe probe;
    try {
        const auto asset = Asset::open(file);
        probe.audioTrackCount = static_cast<int>(asset->tracks(MediaType::Audio).size());
        probe.duration = asset->duration().seconds();
    } catch (const std::exception&) {
    }
    return probe;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty()) text += ", ";
        text += part;
    }
    return text;
}

}  // namespace

std::filesystem::path muxInstantAudioNow(const InstantAudioMux& request) {
    if (!request.micURL && !request.systemURL) return request.videoURL;
    // Removing the output first would destroy the input.
    if (samePlace(request.videoURL, request.outputURL)) {
        log("[LiveCompositor] audio mux error: the output is the video file itself");
        return request.videoURL;
    }
    std::vector<CopiedTrack> tracks;
    try {
        CopiedTrack video;
        video.input = MediaInput::open(request.videoURL, openOptions(MediaKinds::Movies));
        video.inputStream = firstStreamOf(video.input->format(), AVMEDIA_TYPE_VIDEO);
        if (video.inputStream < 0) throw std::runtime_error("no video track");
        tracks.push_back(std::move(video));
    } catch (const std::exception& error) {
        log("[LiveCompositor] audio mux error: ", error.what());
        return request.videoURL;
    }
    const auto latency600 = static_cast<std::int64_t>(std::llround(std::max(request.micLatency, 0.0) * 600));
    if (request.micURL)
        if (auto track = openAudioTrack(*request.micURL, latency600)) tracks.push_back(std::move(*track));
    if (request.systemURL)
        if (auto track = openAudioTrack(*request.systemURL, 0)) tracks.push_back(std::move(*track));
    if (tracks.size() == 1)
        log("[LiveCompositor] \u26A0\uFE0F audio mux: requested audio but no readable track was added \u2014 "
            "composite will be SILENT");

    std::error_code ignored;
    std::filesystem::remove(request.outputURL, ignored);
    try {
        writeRemux(tracks, request);
        return request.outputURL;
    } catch (const std::exception& error) {
        log("[LiveCompositor] audio mux failed: ", error.what());
        return request.videoURL;
    }
}

QCoro::Task<std::filesystem::path> muxInstantAudio(InstantAudioMux request) {
    // Started in its own statement: GCC 12 mishandles temporaries inside a co_await expression.
    auto muxing = QtConcurrent::run(&muxInstantAudioNow, request);
    co_return co_await muxing;
}

std::vector<std::string> instantMovieProblems(bool audioExpected, int audioTrackCount,
                                              double recordedDuration, double movieDuration) {
    std::vector<std::string> problems;
    if (audioExpected && audioTrackCount == 0) problems.emplace_back("no audio");
    if (recordedDuration > 2.0 && movieDuration > 0 && movieDuration < recordedDuration - 2.0) {
        char text[96];
        std::snprintf(text, sizeof text, "ended early (%.0fs of %.0fs)", movieDuration, recordedDuration);
        problems.emplace_back(text);
    }
    return problems;
}

std::string instantIncompleteWarning(const std::vector<std::string>& problems) {
    return "This instant file is incomplete (" + joined(problems) + ") \u2014 likely low disk space." +
           std::string(kIntactTail);
}

QCoro::Task<InstantFinishResult> finishInstantMovie(std::shared_ptr<LiveCompositor> compositor,
                                                    InstantFinishInput input) {
    InstantFinishResult result;
    result.warning = input.warning;
    const auto step = [&input](double done) {
        if (input.progress) input.progress(done);
    };
    std::optional<std::filesystem::path> video;
    if (compositor) video = co_await compositor->finish();
    // Its last release ends its queues: not on this thread.
    releaseOffThread(std::move(compositor));
    step(0.6);
    if (!video) {
        log("[RC] \u26A0\uFE0F Instant composite produced no file");
        result.warning = std::string(kInstantNotFinishedWarning);
        step(1);
        co_return result;
    }

    const std::string stamp = instantFilenameTimestamp(input.stopTime.value_or(QDateTime::currentDateTime()));
    std::filesystem::path output = input.sessionFolder / ("Zelvo Instant Mode " + stamp + ".mov");
    // A take that starts and stops within one second would name the movie after its own input.
    for (int n = 2; samePlace(output, *video); ++n)
        output = input.sessionFolder / ("Zelvo Instant Mode " + stamp + " " + std::to_string(n) + ".mov");

    InstantAudioMux mux;
    mux.videoURL = *video;
    mux.micURL = input.microphoneFile;
    mux.systemURL = input.systemAudioFile;
    mux.micLatency = input.micLatency;
    mux.outputURL = output;
    mux.metadata = input.metadata;
    const auto movie = co_await muxInstantAudio(std::move(mux));
    result.movie = movie;
    // The movie with sound replaces the video-only one: the take folder keeps one Instant movie.
    if (!samePlace(movie, *video)) {
        std::error_code ignored;
        std::filesystem::remove(*video, ignored);
    }
    log("[RC] \u2705 Instant composite ready \u2192 ", movie.string());
    step(0.9);

    auto probing = QtConcurrent::run(&probeMovie, movie);
    const auto probe = co_await probing;
    const bool audioExpected = input.microphoneExpected || input.systemAudioFile.has_value();
    const auto problems =
        instantMovieProblems(audioExpected, probe.audioTrackCount, input.duration, probe.duration);
    if (!problems.empty()) {
        result.warning = instantIncompleteWarning(problems);
        log("[RC] \u26A0\uFE0F Instant composite degraded: ", joined(problems));
    }
    step(1);
    co_return result;
}

}  // namespace zelvo
