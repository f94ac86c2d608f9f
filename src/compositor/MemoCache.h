#pragma once
// A small thread-safe memo of the last few results of a drawing function, looked up by a key that
// holds every input of the drawing. Values are shared, immutable images; a miss computes outside
// the lock, so two threads may both compute the same entry.

#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace zelvo {

template <typename Key, typename Value, std::size_t Capacity = 8>
class MemoCache {
public:
    template <typename Make>
    Value get(const Key& key, Make make) {
        {
            std::lock_guard guard(lock_);
            for (std::size_t i = 0; i < entries_.size(); ++i) {
                if (entries_[i].first == key) {
                    if (i > 0) std::swap(entries_[i], entries_[i - 1]);  // busy entries drift to the front
                    return entries_[i > 0 ? i - 1 : 0].second;
                }
            }
        }
        Value made = make();
        std::lock_guard guard(lock_);
        entries_.insert(entries_.begin(), {key, made});
        if (entries_.size() > Capacity) entries_.pop_back();
        return made;
    }

private:
    std::mutex lock_;
    std::vector<std::pair<Key, Value>> entries_;
};

}  // namespace zelvo
