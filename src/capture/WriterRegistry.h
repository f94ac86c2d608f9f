#pragma once
// Source id to writer, guarded by one plain lock held only around a single map step. The screen
// service stores a writer when its stream starts, looks it up per sample and takes it out at stop
// once its stream delivers no more.
// Thread: any thread.

#include "platform/core/Uuid.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace zelvo {

class ScreenStreamWriter;
class SystemAudioWriter;

template <typename Writer>
class SourceWriterRegistry {
public:
    // Replaces an earlier writer of the same id.
    void store(const Uuid& sourceID, std::shared_ptr<Writer> writer) {
        std::lock_guard guard(lock_);
        writers_[sourceID] = std::move(writer);
    }
    std::shared_ptr<Writer> writer(const Uuid& sourceID) const {
        std::lock_guard guard(lock_);
        const auto it = writers_.find(sourceID);
        return it == writers_.end() ? nullptr : it->second;
    }
    // Every writer, in the map's order, left in place.
    std::vector<std::shared_ptr<Writer>> all() const {
        std::lock_guard guard(lock_);
        std::vector<std::shared_ptr<Writer>> out;
        out.reserve(writers_.size());
        for (const auto& [id, writer] : writers_) out.push_back(writer);
        return out;
    }
    // Takes out the entries that still hold one of `writers`; a writer stored since stays.
    void remove(const std::vector<std::shared_ptr<Writer>>& writers) {
        std::lock_guard guard(lock_);
        std::erase_if(writers_, [&](const auto& entry) {
            return std::find(writers.begin(), writers.end(), entry.second) != writers.end();
        });
    }
    // Every writer, in the map's order; the registry is empty afterwards.
    std::vector<std::shared_ptr<Writer>> takeAll() {
        std::map<Uuid, std::shared_ptr<Writer>> taken;
        {
            std::lock_guard guard(lock_);
            taken.swap(writers_);
        }
        std::vector<std::shared_ptr<Writer>> out;
        out.reserve(taken.size());
        for (auto& [id, writer] : taken) out.push_back(std::move(writer));
        return out;
    }

private:
    mutable std::mutex lock_;
    std::map<Uuid, std::shared_ptr<Writer>> writers_;
};

using WriterRegistry = SourceWriterRegistry<ScreenStreamWriter>;
using AudioWriterRegistry = SourceWriterRegistry<SystemAudioWriter>;

}  // namespace zelvo
