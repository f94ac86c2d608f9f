#include "editor/panels/LogoPictureCache.h"

#include "platform/core/Error.h"
#include "platform/image/ImageDecoder.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>

#include <functional>
#include <list>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zelvo {
namespace {

// Three variants and three wells of a few sets at two sizes.
constexpr std::size_t kKept = 48;

}  // namespace

struct LogoPictureCache::State {
    std::unordered_map<std::size_t, QImage> done;
    std::list<std::size_t> order;  // oldest first
    std::unordered_map<std::size_t, std::vector<std::pair<QPointer<QObject>, std::function<void()>>>> waiting;
};

LogoPictureCache& LogoPictureCache::shared() {
    static LogoPictureCache cache;
    return cache;
}

LogoPictureCache::LogoPictureCache() : state_(std::make_shared<State>()) {}

std::size_t LogoPictureCache::keyOf(const Data& bytes, QSize size) const {
    const std::size_t content =
        std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return content ^ (std::hash<int>{}(size.width() * 65537 + size.height()) << 1);
}

std::size_t LogoPictureCache::pending() const { return state_->waiting.size(); }

std::optional<QImage> LogoPictureCache::picture(const Data& bytes, QSize size, const QObject* requester,
                                                std::function<void()> ready) {
    const std::size_t key = keyOf(bytes, size);
    if (const auto found = state_->done.find(key); found != state_->done.end()) return found->second;
    auto [waiting, first] = state_->waiting.try_emplace(key);
    waiting->second.emplace_back(QPointer<QObject>(const_cast<QObject*>(requester)), std::move(ready));
    if (!first) return std::nullopt;
    ++decodes_;
    std::weak_ptr<State> weak = state_;
    (void)QtConcurrent::run([weak, key, bytes, size] {
        QImage image;
        try {
            image = decodeImageAtSize(bytes, size, Qt::KeepAspectRatio);
        } catch (const Error&) {
            // Bytes that are no picture show as the placeholder.
        }
        QMetaObject::invokeMethod(
            qApp,
            [weak, key, image = std::move(image)] {
                const std::shared_ptr<State> state = weak.lock();
                if (!state) return;
                state->done[key] = image;
                state->order.push_back(key);
                while (state->order.size() > kKept) {
                    state->done.erase(state->order.front());
                    state->order.pop_front();
                }
                auto callbacks = std::move(state->waiting[key]);
                state->waiting.erase(key);
                for (auto& [who, call] : callbacks)
                    if (who) call();
            },
            Qt::QueuedConnection);
    });
    return std::nullopt;
}

}  // namespace zelvo
