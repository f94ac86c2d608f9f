// Encode and decode of a timeline with 500,000 cursor events and 20,000 key events, each against
// the bare nlohmann-json step on the same bytes in the same run, and the peak heap of a decode.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include "model/Timeline.h"

namespace {

// Heap accounting for the peak-memory figure.
std::atomic<std::int64_t> gLive{0};
std::atomic<std::int64_t> gPeak{0};

void noteAlloc(std::size_t n) {
    const std::int64_t live = gLive.fetch_add(static_cast<std::int64_t>(n)) + static_cast<std::int64_t>(n);
    std::int64_t peak = gPeak.load();
    while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
    }
}

}  // namespace

void* operator new(std::size_t n) {
    void* p = std::malloc(n + 16);
    if (!p) throw std::bad_alloc();
    *static_cast<std::size_t*>(p) = n;
    noteAlloc(n);
    return static_cast<char*>(p) + 16;
}
// GCC takes the malloc in our own operator new for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    if (!p) return;
    char* base = static_cast<char*>(p) - 16;
    gLive.fetch_sub(static_cast<std::int64_t>(*reinterpret_cast<std::size_t*>(base)));
    std::free(base);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace zelvo {
namespace {

constexpr std::size_t kCursorEvents = 500000;
constexpr std::size_t kKeyEvents = 20000;

std::unique_ptr<Timeline> makeTimeline() {
    auto timeline = std::make_unique<Timeline>(kCursorEvents / 60.0);
    std::vector<CursorEvent> cursor(kCursorEvents);
    std::uint64_t seed = 12345;
    auto next = [&] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    for (std::size_t i = 0; i < cursor.size(); ++i) {
        CursorEvent& e = cursor[i];
        e.id = Uuid::random();
        e.timestamp = static_cast<double>(i) / 60.0;
        e.position = {next(), next()};
        if (i % 97 == 0) e.type.kind = CursorEvent::EventType::Kind::leftClick;
        if (i % 97 == 1) e.type.kind = CursorEvent::EventType::Kind::leftRelease;
        if (i % 211 == 0) e.type = CursorEvent::EventType::scroll(0, next() * 10);
        if (i % 500 == 0) e.zoomDurationOverride = 1.5;
        e.cursorShape = i % 7 == 0 ? CursorShape::iBeam : CursorShape::arrow;
    }
    std::vector<KeyEvent> keys(kKeyEvents);
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = {Uuid::random(), static_cast<double>(i) * 0.4, i % 5 == 0 ? "Shift+Super+S" : "A", false, i % 5 == 0};
    timeline->setCursorEvents(std::move(cursor));
    timeline->setKeyEvents(std::move(keys));
    return timeline;
}

struct Fixture {
    std::unique_ptr<Timeline> timeline = makeTimeline();
    Json dom = toJson(*timeline);
    std::string text = encodePretty(*timeline);
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

void BM_bareParse(benchmark::State& state) {
    const std::string& text = fixture().text;
    for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_decode(benchmark::State& state) {
    const std::string& text = fixture().text;
    for (auto _ : state) benchmark::DoNotOptimize(Timeline::fromText(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_bareDump(benchmark::State& state) {
    const Json& dom = fixture().dom;
    for (auto _ : state) benchmark::DoNotOptimize(dom.dump(2));
}

void BM_encode(benchmark::State& state) {
    const Timeline& timeline = *fixture().timeline;
    for (auto _ : state) benchmark::DoNotOptimize(encodePretty(timeline));
}

BENCHMARK(BM_bareParse)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_decode)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_bareDump)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_encode)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Keeps each benchmark's median time so the ratios can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.aggregate_name != "median") continue;
            times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times;
};

}  // namespace
}  // namespace zelvo

int main(int argc, char** argv) {
    using namespace zelvo;
    benchmark::Initialize(&argc, argv);
    const Fixture& f = fixture();
    std::printf("JSON text: %.1f MB (%zu cursor events, %zu key events)\n", f.text.size() / 1e6,
                kCursorEvents, kKeyEvents);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* a, const char* b) {
        const auto x = reporter.times.find(a), y = reporter.times.find(b);
        return x != reporter.times.end() && y != reporter.times.end() && y->second > 0 ? x->second / y->second
                                                                                       : 0.0;
    };
    std::printf("decode / bare parse: %.2f (goal <= 1.5)\n", ratio("BM_decode", "BM_bareParse"));
    std::printf("encode / bare dump:  %.2f (goal <= 1.5)\n", ratio("BM_encode", "BM_bareDump"));

    const std::int64_t before = gLive.load();
    gPeak.store(before);
    {
        auto decoded = Timeline::fromText(f.text);
        benchmark::DoNotOptimize(decoded);
    }
    const double peak = static_cast<double>(gPeak.load() - before);
    std::printf("decode peak heap: %.1f MB = %.2f x the JSON text (goal < 3)\n", peak / 1e6,
                peak / static_cast<double>(f.text.size()));
    benchmark::Shutdown();
    return 0;
}
