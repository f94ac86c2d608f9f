// Saving a project whose recording is 1 GB, against `cp` of the same file to the same file system in
// the same run. The folder is ZELVO_BENCH_DIR, else the working directory.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "documents/ProjectPackage.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
    static const fs::path path = [] {
        const char* base = std::getenv("ZELVO_BENCH_DIR");
        fs::path p = fs::path(base ? base : ".") / "zelvo-documents-bench";
        fs::create_directories(p);
        std::ofstream out(p / "recording.mov", std::ios::binary);
        std::vector<char> block(1 << 20);
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 + 7);
        for (int i = 0; i < 1024; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
        return p;
    }();
    return path;
}

void BM_SaveProjectWithRecording(benchmark::State& state) {
    const std::string recording = (folder() / "recording.mov").string();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(folder() / "Bench.orvana");
        state.ResumeTiming();
        zelvo::ProjectFile file;
        file.layers.emplace_back().source.fileURL = recording;
        zelvo::ProjectPackageWriter writer((folder() / "Bench.orvana").string());
        writer.copyMediaPath(recording);
        file.mediaFiles = writer.mediaFiles();
        writer.commit(file);
    }
}
BENCHMARK(BM_SaveProjectWithRecording)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CpOfRecording(benchmark::State& state) {
    const std::string command =
        "cp '" + (folder() / "recording.mov").string() + "' '" + (folder() / "copy.mov").string() + "'";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(folder() / "copy.mov");
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    }
}
BENCHMARK(BM_CpOfRecording)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(folder());
    return 0;
}
