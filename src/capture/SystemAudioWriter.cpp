#include "capture/SystemAudioWriter.h"

#include "capture/WorkerTask.h"
#include "platform/core/Log.h"
#include "platform/core/SerialQueue.h"
#include "platform/media/MovieWriter.h"

#include <cstdio>

namespace zelvo {

namespace {

std::string secondsText(const MediaTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", time.seconds());
    return text;
}

}  // namespace

SystemAudioWriter::SystemAudioWriter(std::filesystem::path outputURL, WriterFailureHandler onFailure)
    : outputURL_(std::move(outputURL)),
      fileName_(outputURL_.filename().string()),
      writeQueue_(std::make_unique<SerialQueue>("com.tarnwick.sysaudio.writer")) {
    std::optional<Error> failure;
    writeQueue_->sync([&] {
        try {
            MovieWriterSettings settings;
            settings.container = MovieContainer::M4a;
            settings.fragmented = true;
            settings.audio = AudioSettings{kSampleRate, kChannels, AudioSampleFormat::Float32, kBitRate};
            auto writer = std::make_unique<MovieWriter>(outputURL_, settings);
            writer->setFailureHandler(std::move(onFailure));
            if (!writer->startWriting()) {
                failure = writer->error().value_or(Error("SystemAudioWriter", -1, "startWriting() failed"));
                return;
            }
            writer_ = std::move(writer);
        } catch (const Error& e) {
            failure = e;
        }
    });
    if (failure) throw *failure;
    log("[SystemAudioWriter] ready → ", fileName_);
}

QCoro::Task<std::shared_ptr<SystemAudioWriter>> SystemAudioWriter::open(std::filesystem::path outputURL,
                                                                        WriterFailureHandler onFailure) {
    QCoro::Task<std::shared_ptr<SystemAudioWriter>> opening =
        runOnWorker([outputURL = std::move(outputURL), onFailure = std::move(onFailure)] {
            return std::make_shared<SystemAudioWriter>(outputURL, onFailure);
        });
    co_return co_await std::move(opening);
}

SystemAudioWriter::~SystemAudioWriter() {
    if (finished_.valid()) finished_.wait();
}

void SystemAudioWriter::append(const AudioBuffer& buffer) {
    writeQueue_->async([this, buffer] { appendOnQueue(buffer); });
}

void SystemAudioWriter::appendOnQueue(const AudioBuffer& buffer) {
    if (!writer_ || writer_->status() != MovieWriter::Status::Writing) return;
    if (buffer.format.sampleRate != kSampleRate || buffer.format.channels != kChannels || !buffer.data ||
        buffer.frameCount <= 0) {
        if (!formatWarned_) {
            formatWarned_ = true;
            log("[SystemAudioWriter] ⚠️ dropping buffers of ", buffer.format.sampleRate, " Hz, ",
                buffer.format.channels, " channels → ", fileName_);
        }
        return;
    }
    if (!sessionStarted_) {
        sessionStarted_ = true;
        writer_->startSession(buffer.presentationTime);
        firstTime_ = buffer.presentationTime;
        log("[SystemAudioWriter] session started at ", secondsText(buffer.presentationTime), "s");
    }
    // The encoder's queue is short; waiting here costs the capture nothing (it never waits on this
    // queue) and keeps every buffer of the sound.
    if (!writer_->waitUntilReady(MediaKind::Audio)) return;
    if (buffer.format.sample == AudioFormat::Sample::Float32) {
        writer_->appendAudio(buffer.floats(), buffer.frameCount, buffer.presentationTime);
    } else {
        writer_->appendAudio(buffer.int16s(), buffer.frameCount, buffer.presentationTime);
    }
    ++sampleCount_;
}

std::shared_future<SystemAudioWriter::Result> SystemAudioWriter::finish() {
    if (finished_.valid()) return finished_;
    auto done = std::make_shared<std::promise<Result>>();
    finished_ = done->get_future().share();
    if (!writeQueue_->async([this, done] { finishOnQueue(done); })) done->set_value(std::nullopt);
    return finished_;
}

void SystemAudioWriter::finishOnQueue(const std::shared_ptr<std::promise<Result>>& done) {
    if (!writer_) {
        done->set_value(std::nullopt);
        return;
    }
    if (!sessionStarted_) {
        log("[SystemAudioWriter] no audio samples, cancelling");
        writer_->cancelWriting();
        writer_->waitUntilDone();
        done->set_value(std::nullopt);
        return;
    }
    log("[SystemAudioWriter] finishing ", sampleCount_, " samples → ", fileName_);
    writer_->markAsFinished(MediaKind::Audio);
    writer_->finishWriting([this, done](MovieWriter::Status status) {
        if (status != MovieWriter::Status::Completed) {
            const auto error = writer_->error();
            log("[SystemAudioWriter] error: ", error ? error->description() : "the file was not completed");
            if (writer_->keptWhatWasWritten()) {
                log("[SystemAudioWriter] kept what was written before → ", fileName_);
                done->set_value(outputURL_);
                return;
            }
            done->set_value(std::nullopt);
            return;
        }
        log("[SystemAudioWriter] finished → ", fileName_);
        done->set_value(outputURL_);
    });
}

std::optional<MediaTime> SystemAudioWriter::firstTime() const {
    std::optional<MediaTime> first;
    writeQueue_->sync([&] { first = firstTime_; });
    return first;
}

std::int64_t SystemAudioWriter::sampleCount() const {
    std::int64_t count = 0;
    writeQueue_->sync([&] { count = sampleCount_; });
    return count;
}

}  // namespace zelvo
