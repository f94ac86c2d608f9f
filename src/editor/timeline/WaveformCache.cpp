#include "editor/timeline/WaveformCache.h"

#include <algorithm>
#include <cmath>

#include <qcoro/qcorotask.h>

#include "capture/WaveformExtractor.h"
#include "state/WaveformSource.h"

namespace zelvo::editor {
namespace {

class CaptureExtraction final : public WaveformSource {
public:
    QCoro::Task<WaveformData> extract(std::filesystem::path file, int targetSamples, double startTime,
                                      std::optional<double> clipDuration) override {
        auto work = WaveformExtractor::extract(std::move(file), targetSamples, startTime, clipDuration);
        WaveformData data = co_await work;
        co_return data;
    }
};

std::string identityOf(const Clip& clip) {
    return clip.id.toString() + "-" + std::to_string(clip.trimIn) + "-" + std::to_string(clip.duration);
}

}  // namespace

WaveformCache::WaveformCache(WaveformSource* source, QObject* parent) : QObject(parent), source_(source) {
    if (!source_) {
        ownSource_ = std::make_unique<CaptureExtraction>();
        source_ = ownSource_.get();
    }
}

WaveformCache::~WaveformCache() { *alive_ = false; }

WaveformCache::Entry* WaveformCache::lookup(const Track& track, const Clip& clip, double pixelsPerSecond,
                                            bool frozen) {
    const auto wanted = waveformRequest(track, clip, pixelsPerSecond, maxSamples_);
    if (!wanted) return nullptr;
    Entry& entry = entries_[clip.id];
    if (frozen) return &entry;
    const std::string identity = identityOf(clip);
    if (entry.identity == identity) return &entry;
    entry.identity = identity;
    entry.snapshotWidth = 0;
    entry.snapshotTrimIn = clip.trimIn;
    const std::uint64_t generation = ++entry.generation;
    const double width = std::max(clip.duration * pixelsPerSecond, 8.0);
    const RangeKey key{wanted->file.string(), wanted->samples, wanted->start, wanted->length};
    if (auto known = ranges_.find(key); known != ranges_.end()) {
        entry.samples = known->second;
        entry.peak = waveformPeak(*entry.samples);
        entry.snapshotWidth = width;
        entry.barsWidth = -1;
        return &entry;
    }
    request(clip.id, *wanted, generation, width);
    return &entry;
}

void WaveformCache::request(const Uuid& clipID, const WaveformRequest& wanted, std::uint64_t generation,
                            double width) {
    ++extractions_;
    // Fire and forget: the coroutine resumes on this thread and checks that the cache and the request
    // are still current before it writes.
    [](WaveformCache* self, std::shared_ptr<bool> alive, WaveformSource* source, Uuid id, WaveformRequest range,
       std::uint64_t requestGeneration, double requestWidth) -> QCoro::Task<void> {
        auto work = source->extract(range.file, range.samples, range.start, range.length);
        WaveformData data = co_await work;
        if (!*alive) co_return;
        auto samples = std::make_shared<const std::vector<float>>(std::move(data.samples));
        self->ranges_[RangeKey{range.file.string(), range.samples, range.start, range.length}] = samples;
        auto it = self->entries_.find(id);
        if (it == self->entries_.end() || it->second.generation != requestGeneration) co_return;
        Entry& entry = it->second;
        entry.samples = samples;
        entry.peak = waveformPeak(*samples);
        entry.snapshotWidth = requestWidth;
        entry.barsWidth = -1;
        emit self->loaded(id);
    }(this, alive_, source_, clipID, wanted, generation, width);
}

const std::vector<float>& WaveformCache::barsFor(Entry& entry, double width) {
    static const std::vector<float> none;
    if (!entry.samples || entry.samples->empty()) return none;
    const auto& samples = *entry.samples;
    const auto points = static_cast<std::size_t>(std::max(1.0, std::ceil(width)));
    if (samples.size() <= points) return samples;
    if (entry.barsWidth == width) return entry.bars;
    // Denser than the points that show them: one bar per point, the loudest of its samples.
    entry.bars.assign(points, 0.0f);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::size_t bar = i * points / samples.size();
        entry.bars[bar] = std::max(entry.bars[bar], samples[i]);
    }
    entry.barsWidth = width;
    return entry.bars;
}

}  // namespace zelvo::editor
