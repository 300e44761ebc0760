// Microbenchmarks of the text-file layer: reading lines and finding record ends, in MB/s.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "TextFile.h"

namespace {

// A log of `records` one-line records in the temporary folder, written once per process.
const std::string& sampleLog(int records) {
    static std::string path;
    if (!path.empty()) return path;
    path = (std::filesystem::temp_directory_path() /
            ("splintra-micro-" + std::to_string(::getpid()) + ".adi"))
               .string();
    std::ofstream out(path, std::ios::binary);
    out << "generated\r\n<EOH>\r\n";
    for (int i = 0; i < records; ++i)
        out << "<CALL:6>DL" << (1000 + i % 9000)
            << " <QSO_DATE:8>20261215 <TIME_ON:6>120000 <BAND:3>20m <FREQ:6>14.074 <MODE:3>FT8 "
               "<RST_SENT:3>-10 <RST_RCVD:3>-14 <GRIDSQUARE:4>JO62 <COMMENT:14>tnx fer QSO 73 "
               "<EOR>\r\n";
    std::atexit([] { std::filesystem::remove(path); });
    return path;
}

void ReadLines(benchmark::State& state) {
    const std::string& path = sampleLog(200000);
    for (auto _ : state) {
        splintra::TextReader reader;
        reader.open(path);
        std::size_t bytes = 0;
        while (!reader.atEnd()) bytes += reader.readLine().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void FindRecordEnds(benchmark::State& state) {
    const std::string& path = sampleLog(200000);
    const bool ahead = state.range(0) != 0;
    for (auto _ : state) {
        splintra::TextReader reader;
        reader.open(path);
        if (ahead) reader.readAhead();
        std::int64_t records = 0;
        while (!reader.atEnd()) records += reader.copyRecords(1000, [](std::string_view) {});
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void FindMarkerInLine(benchmark::State& state) {
    const std::string line =
        "<CALL:6>DL1234 <QSO_DATE:8>20261215 <TIME_ON:6>120000 <BAND:3>20m <FREQ:6>14.074 "
        "<MODE:3>FT8 "
        "<RST_SENT:3>-10 <RST_RCVD:3>-14 <GRIDSQUARE:4>JO62 <COMMENT:14>tnx fer QSO 73 <EOR>\r\n";
    for (auto _ : state) benchmark::DoNotOptimize(splintra::findMarker(line, "<eoh>"));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}

}  // namespace

BENCHMARK(ReadLines)->Unit(benchmark::kMillisecond);
BENCHMARK(FindRecordEnds)->Arg(0)->Arg(1)->ArgName("read_ahead")->Unit(benchmark::kMillisecond);
BENCHMARK(FindMarkerInLine);
BENCHMARK_MAIN();
