#pragma once
// The waveforms of the timeline's audio clips. Each clip range (file, start, length) is extracted once,
// in the background, with as many peaks as the clip is wide (capped at the screen's width); the bars
// drawn at a zoom level are reduced from those peaks once and kept until the zoom changes. A clip that
// is being trimmed keeps what it has and asks for nothing. Thread: main thread.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QtCore/QObject>

#include "editor/timeline/TimelineMath.h"
#include "model/Timeline.h"

namespace zelvo {
class WaveformSource;
}

namespace zelvo::editor {

class WaveformCache : public QObject {
    Q_OBJECT

public:
    struct Entry {
        std::string identity;
        std::uint64_t generation = 0;
        std::shared_ptr<const std::vector<float>> samples;  // absent until the first load
        float peak = 0.01f;
        double snapshotWidth = 0;  // 0 while a request runs
        double snapshotTrimIn = 0;
        // The bars of the last zoom level drawn: one peak per point when the samples are denser.
        double barsWidth = -1;
        std::vector<float> bars;
    };

    // `source` may be null: capture's extractor is used then.
    explicit WaveformCache(WaveformSource* source, QObject* parent = nullptr);
    ~WaveformCache() override;

    void setMaxSamples(int samples) { maxSamples_ = samples; }
    int maxSamples() const { return maxSamples_; }

    // The clip's waveform, asking for it when the clip's id, trim-in or duration changed; `frozen`
    // while the clip is being trimmed. Null for clips without a waveform.
    Entry* lookup(const Track& track, const Clip& clip, double pixelsPerSecond, bool frozen);
    // The bars to draw the entry `width` points wide.
    const std::vector<float>& barsFor(Entry& entry, double width);

    std::size_t extractions() const { return extractions_; }

signals:
    void loaded(zelvo::Uuid clipID);

private:
    struct RangeKey {
        std::string file;
        int samples;
        double start, length;
        auto operator<=>(const RangeKey&) const = default;
    };
    void request(const Uuid& clipID, const WaveformRequest& request, std::uint64_t generation, double width);

    WaveformSource* source_;
    std::unique_ptr<WaveformSource> ownSource_;
    int maxSamples_ = 3840;
    std::unordered_map<Uuid, Entry> entries_;
    std::map<RangeKey, std::shared_ptr<const std::vector<float>>> ranges_;
    std::size_t extractions_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zelvo::editor
