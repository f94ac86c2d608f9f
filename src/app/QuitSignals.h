#pragma once
// Termination signals (SIGTERM, SIGINT) turned into a Qt signal on the main thread, so that they
// end the program through its one quit path instead of killing a take half written. The handler
// only writes the signal's number into a pipe; a socket notifier reads it on the main thread.
// One object per process. Thread: main thread.

#include <QtCore/QObject>

#include <csignal>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace zelvo {

class QuitSignals final : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; throws zelvo::Error when the pipe cannot be made or a second object
    // exists. The earlier handlers come back when this object goes.
    explicit QuitSignals(std::vector<int> signalNumbers, QObject* parent = nullptr);
    ~QuitSignals() override;

signals:
    void received(int signalNumber);

private:
    void drain();

    std::vector<int> signals_;
    std::vector<struct sigaction> previous_;
    int readEnd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace zelvo
