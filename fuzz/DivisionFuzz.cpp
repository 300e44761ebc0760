// libFuzzer target: divides arbitrary bytes with an arbitrary N, then with a byte limit too, and
// checks every output file against a small model of what a division must give; then grouped by
// CALL, checks that every record and byte lands in exactly one file.
//
// Input: byte 0 chooses N (-2..61), byte 1 the block size (8..263) and the scanner's piece size
// (1..8), the rest is the log.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AdifScanner.h"
#include "Division.h"
#include "LogModel.h"

namespace {

namespace model = splintra::model;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "model mismatch: %s\n", what.c_str());
    std::abort();
}

void check(bool ok, const std::string& what) {
    if (!ok) fail(what);
}

class QuietHost : public splintra::RunHost {
  public:
    void started(std::int64_t) override {}
    void progressed(std::int64_t) override {}
    void finished(const splintra::RunResult&) override {}
    void refused(const std::string& message) override { refusals.push_back(message); }
    std::vector<std::string> refusals;
};

// A folder for the whole fuzzing process, removed at its end.
struct WorkDir {
    WorkDir() {
        path = (std::filesystem::temp_directory_path() / "splintra-fuzz-XXXXXX").string();
        if (::mkdtemp(path.data()) == nullptr) fail("mkdtemp");
    }
    ~WorkDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

const std::string& workDir() {
    static const WorkDir dir;
    return dir.path;
}

// The scanner alone, fed small pieces, finds the markers the model finds.
void checkScannerInPieces(const std::string& data, std::size_t pieceSize) {
    splintra::AdifScanner scanner;
    std::vector<splintra::Marker> found;
    for (std::size_t at = 0; at < data.size(); at += pieceSize)
        scanner.scan(std::string_view(data).substr(at, pieceSize), found);
    scanner.finish(found);
    const std::vector<model::Mark> expected = model::marks(data);
    check(found.size() == expected.size(), "scanner finds as many markers as the model");
    for (std::size_t i = 0; i < found.size(); ++i) {
        const model::Mark& m = expected[i];
        const splintra::Marker& f = found[i];
        check(m.recordEnd == (f.kind == splintra::MarkerKind::RecordEnd) &&
                  static_cast<std::int64_t>(m.end) == f.end &&
                  static_cast<std::int64_t>(m.cut) == f.cut && m.wholeLine == f.wholeLine,
              "scanner's marker " + std::to_string(i) + " is the model's");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 2) return 0;
    const std::int64_t n = static_cast<std::int64_t>(bytes[0] % 64) - 2;
    const std::size_t blockSize = 8 + bytes[1];
    const std::string data(reinterpret_cast<const char*>(bytes) + 2, size - 2);
    checkScannerInPieces(data, 1 + bytes[1] % 8);

    const std::string& dir = workDir();
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        std::filesystem::remove(entry.path());
    const std::string source = dir + "/LOG.adi";
    {
        std::ofstream out(source, std::ios::binary);
        out << data;
    }

    QuietHost host;
    splintra::DivisionRun run(blockSize);
    const std::int64_t files = run.run(source, n, host).files;
    check(model::readAll(source) == data, "source changed");

    const model::Division expected = model::divide(data, n);
    if (!expected.error.empty()) {
        check(files == 0 && host.refusals == std::vector<std::string>{expected.error},
              "refused with " + expected.error);
    } else {
        check(host.refusals.empty(), "not refused");
    }
    const std::string difference = model::compareOutputs(
        data, n, files, [&](std::int64_t i) { return dir + "/LOG_" + std::to_string(i) + ".adi"; });
    check(difference.empty(), difference);
    check(std::distance(std::filesystem::directory_iterator(dir), {}) == files + 1,
          "no stray files");

    // Again with a byte limit as well, and then grouped: every record lands in one file whole.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path() != source) std::filesystem::remove(entry.path());
    splintra::DivisionOptions options;
    options.recordsPerFile = n;
    options.maxBytes = 1 + (bytes[0] * 7 + bytes[1]) % 300;
    QuietHost limited;
    const std::int64_t sized = run.run(source, options, limited).files;
    const std::string sizedDifference = model::compareOutputs(
        model::divideLimited(data, n, options.maxBytes), sized,
        [&](std::int64_t i) { return dir + "/LOG_" + std::to_string(i) + ".adi"; });
    check(sizedDifference.empty(),
          "with -C " + std::to_string(options.maxBytes) + ": " + sizedDifference);

    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path() != source) std::filesystem::remove(entry.path());
    options.groupBy = "call";
    QuietHost grouped;
    const std::int64_t groupedFiles = run.run(source, options, grouped).files;
    const model::Division each = model::divide(data, 1);
    if (!each.error.empty()) {
        check(groupedFiles == 0, "grouped: refused");
    } else {
        std::size_t bodies = 0, records = 0;
        std::int64_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path() == source) continue;
            ++count;
            const std::string file = model::readAll(entry.path().string());
            check(file.compare(0, each.header.size(), each.header) == 0, "grouped: header");
            const std::string body = file.substr(each.header.size());
            bodies += body.size();
            for (const model::Mark& m : model::marks(body)) records += m.recordEnd ? 1 : 0;
        }
        std::size_t expectedBytes = 0;
        for (const std::string& part : each.parts) expectedBytes += part.size();
        check(count == groupedFiles, "grouped: files reported");
        check(bodies == expectedBytes, "grouped: every byte once");
        check(records == each.parts.size(), "grouped: every record once");
    }
    return 0;
}
