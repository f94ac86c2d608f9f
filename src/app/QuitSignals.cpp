#include "app/QuitSignals.h"

#include "platform/core/Error.h"

#include <QtCore/QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace zelvo {
namespace {

std::atomic<int> gWriteEnd{-1};

void onSignal(int number) {
    const int saved = errno;
    const int fd = gWriteEnd.load();
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a request; nothing is lost by dropping this one.
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

Error quitSignalError(const char* what) {
    return Error("Zelvo.QuitSignals", 1, std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

QuitSignals::QuitSignals(std::vector<int> signalNumbers, QObject* parent)
    : QObject(parent), signals_(std::move(signalNumbers)) {
    if (gWriteEnd.load() >= 0)
        throw Error("Zelvo.QuitSignals", 2, "The signal handlers are installed already.");
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw quitSignalError("Cannot make the signal pipe");
    readEnd_ = ends[0];
    gWriteEnd.store(ends[1]);
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &QuitSignals::drain);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    previous_.resize(signals_.size());
    for (std::size_t i = 0; i < signals_.size(); ++i) ::sigaction(signals_[i], &action, &previous_[i]);
}

QuitSignals::~QuitSignals() {
    for (std::size_t i = 0; i < signals_.size(); ++i) ::sigaction(signals_[i], &previous_[i], nullptr);
    notifier_.reset();
    const int writeEnd = gWriteEnd.exchange(-1);
    ::close(writeEnd);
    ::close(readEnd_);
}

void QuitSignals::drain() {
    unsigned char bytes[16];
    for (;;) {
        const ssize_t count = ::read(readEnd_, bytes, sizeof bytes);
        if (count <= 0) break;
        for (ssize_t i = 0; i < count; ++i) emit received(bytes[i]);
    }
}

}  // namespace zelvo
