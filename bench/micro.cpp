// Microbenchmarks of the core: the ADIF scanner in memory, and the source reader with its
// scanning thread on a file, in MB/s of the log.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AdifScanner.h"
#include "SourceReader.h"

namespace {

constexpr const char* kRecord =
    "<CALL:6>DL1234 <QSO_DATE:8>20261215 <TIME_ON:6>120000 <BAND:3>20m <FREQ:6>14.074 "
    "<MODE:3>FT8 <RST_SENT:3>-10 <RST_RCVD:3>-14 <GRIDSQUARE:4>JO62 "
    "<COMMENT:14>tnx fer QSO 73 <EOR>";

// 200,000 records after a header; `lineEnd` after every record ("" puts them all on one line).
std::string logText(const char* lineEnd) {
    std::string text = "generated\r\n<EOH>\r\n";
    for (int i = 0; i < 200000; ++i) (text += kRecord) += lineEnd;
    return text;
}

void ScanInMemory(benchmark::State& state) {
    const std::string text = logText(state.range(0) != 0 ? "\r\n" : "");
    std::vector<splintra::Marker> markers;
    for (auto _ : state) {
        splintra::AdifScanner scanner;
        constexpr std::size_t kBlock = splintra::SourceReader::kDefaultBlockSize;
        for (std::size_t at = 0; at < text.size(); at += kBlock) {
            markers.clear();
            scanner.scan(std::string_view(text).substr(at, kBlock), markers);
        }
        scanner.finish(markers);
        benchmark::DoNotOptimize(markers.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// The reader's blocks with their markers, scanned on the second thread; timed by the clock,
// since the work is shared between the two threads.
void ReadSourceFile(benchmark::State& state) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("splintra-micro-" + std::to_string(::getpid()) + ".adi"))
                                 .string();
    const std::string text = logText("\r\n");
    std::ofstream(path, std::ios::binary) << text;
    for (auto _ : state) {
        splintra::SourceReader reader;
        reader.open(path);
        splintra::SourceBlock block;
        std::size_t markers = 0;
        while (reader.next(block)) markers += block.markers->size();
        benchmark::DoNotOptimize(markers);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(ScanInMemory)->Arg(1)->Arg(0)->ArgName("line_per_record")->Unit(benchmark::kMillisecond);
BENCHMARK(ReadSourceFile)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
