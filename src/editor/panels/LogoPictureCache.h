#pragma once
// The logo pictures the brand panel's tiles show, decoded within the image limits at the tile's
// size on a worker and kept, so a redraw never decodes: a tile asks, gets the picture when it is
// there, and is called back once when a decode it started is done. Main thread; decoding on the
// global pool.

#include "model/Coding.h"

#include <QtCore/QSize>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace zelvo {

class LogoPictureCache {
public:
    static LogoPictureCache& shared();

    // The picture of `bytes` fitted into `size` device px: the image (null when the bytes are no
    // picture), or none while it is being decoded; then `ready` runs once on the main thread
    // unless `requester` is gone.
    std::optional<QImage> picture(const Data& bytes, QSize size, const QObject* requester, std::function<void()> ready);

    int decodesForTesting() const { return decodes_; }
    // Decodes started and not yet answered.
    std::size_t pending() const;

private:
    std::size_t keyOf(const Data& bytes, QSize size) const;

    struct State;
    std::shared_ptr<State> state_;
    int decodes_ = 0;
    LogoPictureCache();
};

}  // namespace zelvo
