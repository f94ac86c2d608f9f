#pragma once
// The one way to stop an export run, in every stage: before the pump (checked between stages), in
// the pump (the reader and writer are stopped), and in the GIF conversion. Shared between the main
// thread, which cancels, and the run's worker threads, which check and register their stops.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace zelvo {

class ExportCancellation {
public:
    class Registration {
    public:
        Registration() = default;
        Registration(ExportCancellation* owner, std::uint64_t id) : owner_(owner), id_(id) {}
        Registration(Registration&& other) noexcept;
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration();

    private:
        void release();
        ExportCancellation* owner_ = nullptr;
        std::uint64_t id_ = 0;
    };

    ExportCancellation() = default;
    ExportCancellation(const ExportCancellation&) = delete;
    ExportCancellation& operator=(const ExportCancellation&) = delete;

    // Any thread; runs every registered stop once. Later calls do nothing.
    void cancel();
    bool isCancelled() const;
    // Throws the export's cancellation error once cancelled.
    void throwIfCancelled() const;

    // Runs `stop` at cancel(), or at once when already cancelled, while the registration lives.
    // A stop must not register or release stops itself.
    [[nodiscard]] Registration onCancel(std::function<void()> stop);

private:
    mutable std::mutex mutex_;
    bool cancelled_ = false;
    std::uint64_t nextID_ = 1;
    std::map<std::uint64_t, std::function<void()>> stops_;
};

}  // namespace zelvo
