#include "overlays/DrawingStore.h"

#include <algorithm>
#include <atomic>

namespace zelvo::overlays {
namespace {

// The moment after which the stroke neither shows nor needs reporting.
double goneAfter(const DrawingStroke& stroke) {
    return stroke.lastPointTime() + std::max(stroke.fadeDuration, 0.0) + DrawingStore::kReportMargin;
}

}  // namespace

DrawingEvent DrawingStore::makeEvent(Point position, double time, DrawingEvent::EventType type,
                                     DrawingPalette palette) const {
    DrawingEvent event;
    event.id = Uuid::random();
    event.timestamp = time;
    event.position = position;
    event.type = type;
    event.color = paletteColors(palette).front();
    event.strokeWidth = kStrokeWidth;
    return event;
}

void DrawingStore::begin(Point position, double time, DrawingPalette palette) {
    DrawingStroke stroke;
    stroke.id = Uuid::random();
    DrawingEvent start = makeEvent(position, time, DrawingEvent::EventType::start, palette);
    start.strokeID = stroke.id;
    stroke.points.push_back(start);
    stroke.color = paletteColors(palette).front();
    stroke.palette = palette;
    stroke.strokeWidth = kStrokeWidth;
    stroke.startTime = time;
    stroke.fadeDuration = kFadeDuration;
    current_ = std::move(stroke);
    ++currentRevision_;
}

bool DrawingStore::extend(Point position, double time, DrawingPalette palette) {
    if (!current_) return false;
    DrawingEvent move = makeEvent(position, time, DrawingEvent::EventType::move, palette);
    move.strokeID = current_->id;
    current_->points.push_back(move);
    ++currentRevision_;
    return true;
}

bool DrawingStore::finish(double time) {
    if (!current_) return false;
    if (!current_->points.empty()) {
        DrawingEvent end = current_->points.back();
        end.id = Uuid::random();
        end.type = DrawingEvent::EventType::end;
        end.timestamp = time;
        current_->points.push_back(end);
    }
    strokes_.push_back(std::move(*current_));
    current_.reset();
    ++currentRevision_;
    return true;
}

std::vector<DrawingStroke> DrawingStore::take() {
    std::vector<DrawingStroke> out = std::move(strokes_);
    strokes_.clear();
    current_.reset();
    firstLive_ = 0;
    liveSince_ = -1e300;
    reported_ = {};
    spare_ = {};
    handed_.reset();
    ++currentRevision_;
    return out;
}

std::size_t DrawingStore::firstLiveIndex(double time) {
    // The drawing clock is set back when drawing is switched on again: look at every stroke anew.
    if (time < liveSince_) firstLive_ = 0;
    liveSince_ = time;
    while (firstLive_ < strokes_.size() && time > goneAfter(strokes_[firstLive_])) ++firstLive_;
    return firstLive_;
}

std::vector<VisibleStroke> DrawingStore::visibleStrokes(double time) {
    std::vector<VisibleStroke> out;
    for (std::size_t i = firstLiveIndex(time); i < strokes_.size(); ++i) {
        const DrawingStroke& stroke = strokes_[i];
        if (stroke.isShown(time)) out.push_back({&stroke, stroke.opacity(time), i});
    }
    if (current_) out.push_back({&*current_, 1.0, strokes_.size()});
    return out;
}

const StrokeList& DrawingStore::reported(double time) {
    std::vector<std::size_t> indices;
    for (std::size_t i = firstLiveIndex(time); i < strokes_.size(); ++i)
        if (time <= goneAfter(strokes_[i])) indices.push_back(i);
    if (!handed_ || indices != reported_.indices || reported_.current != currentRevision_ ||
        reported_.hasCurrent != current_.has_value()) {
        Report next = nextReport(std::move(indices));
        spare_ = std::move(reported_);
        reported_ = std::move(next);
        handed_ = reported_.list;
    }
    return handed_;
}

DrawingStore::Report DrawingStore::nextReport(std::vector<std::size_t> indices) {
    Report next = std::move(spare_);
    spare_ = {};
    // Only this store holds the spare once every listener has let go of it: the count's drop came
    // from a release on the thread that let go, which the fence orders before the changes below.
    const bool reusable = next.list && next.list.use_count() == 1 && next.indices == indices;
    if (reusable) {
        std::atomic_thread_fence(std::memory_order_acquire);
        if (next.hasCurrent && !current_) next.list->pop_back();
        if (current_ && next.hasCurrent) next.list->back() = *current_;
        if (current_ && !next.hasCurrent) next.list->push_back(*current_);
    } else {
        next.list = std::make_shared<std::vector<DrawingStroke>>();
        next.list->reserve(indices.size() + 1);
        for (const std::size_t i : indices) next.list->push_back(strokes_[i]);
        if (current_) next.list->push_back(*current_);
        next.indices = std::move(indices);
    }
    next.current = currentRevision_;
    next.hasCurrent = current_.has_value();
    return next;
}

}  // namespace zelvo::overlays
