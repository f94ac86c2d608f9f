#pragma once
// A main-thread flag a coroutine waits on, set by a post from a worker or a timer.
// Thread: main thread.

#include <QObject>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace zelvo {

class Completion final : public QObject {
    Q_OBJECT
public:
    bool isDone() const { return done_; }
    void finish() {
        if (done_) return;
        done_ = true;
        emit finished();
    }
    QCoro::Task<void> wait() {
        while (!done_) co_await qCoro(this, &Completion::finished);
    }

signals:
    void finished();

private:
    bool done_ = false;
};

}  // namespace zelvo
