#pragma once
// Small sound fixtures for the capture tests: float WAV files of given samples, tones, noise, and a
// probe of an encoded file's audio stream. Test-only.

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zelvo::test {

// 32-bit float WAV of planar channels (all the same length).
void writeFloatWav(const std::filesystem::path& path, int sampleRate,
                   const std::vector<std::vector<float>>& channels);

std::vector<float> tone(double frequency, double amplitude, int sampleRate, std::int64_t frames);
// Uniform noise in [-amplitude, amplitude], the same for the same seed.
std::vector<float> noise(double amplitude, std::int64_t frames, unsigned seed = 1);

double rms(const float* samples, std::int64_t count);
// The sine component of `frequency` in `samples`: its amplitude.
double toneAmplitude(const float* samples, std::int64_t count, double frequency, int sampleRate);

struct AudioStreamInfo {
    std::string codec;
    int sampleRate = 0;
    int channels = 0;
    std::int64_t bitRate = 0;
    double durationSeconds = 0;
};
// Throws std::runtime_error when the file has no audio stream.
AudioStreamInfo probeAudio(const std::filesystem::path& path);

// A QCoreApplication for tests that await coroutines; made once.
void ensureApplication();

namespace detail {
template <typename T>
QCoro::Task<std::optional<T>> catching(QCoro::Task<T> task, std::exception_ptr* error) {
    try {
        T value = co_await std::move(task);
        co_return std::optional<T>(std::move(value));
    } catch (...) {
        *error = std::current_exception();
    }
    co_return std::nullopt;
}
inline QCoro::Task<bool> catchingVoid(QCoro::Task<> task, std::exception_ptr* error) {
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    co_return true;
}
}  // namespace detail

// Runs the task to its end in a nested event loop and returns its value or throws its exception
// (QCoro's own waitFor never ends when the task throws).
template <typename T>
T await(QCoro::Task<T> task) {
    std::exception_ptr error;
    std::optional<T> value = QCoro::waitFor(detail::catching(std::move(task), &error));
    if (error) std::rethrow_exception(error);
    return std::move(*value);
}
inline void await(QCoro::Task<> task) {
    std::exception_ptr error;
    QCoro::waitFor(detail::catchingVoid(std::move(task), &error));
    if (error) std::rethrow_exception(error);
}

}  // namespace zelvo::test
