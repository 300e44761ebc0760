// libFuzzer target: divides arbitrary bytes with an arbitrary N and checks the output files
// against a small model of what a division must give.
//
// Input: byte 0 chooses N (-2..61), byte 1 the reader's buffer size (8..263), the rest is the log.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Division.h"
#include "Errors.h"
#include "LogModel.h"
#include "TextFile.h"

namespace {

using splintra::model::holdsEor;
using splintra::model::lines;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "model mismatch: %s\n", what);
    std::abort();
}

void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

class QuietHost : public splintra::RunHost {
  public:
    void setProgressRange(std::int64_t) override {}
    void setProgressPosition(std::int64_t) override {}
    void setProgressVisible(bool) override {}
    void pumpEvents() override {}
    void showError(const std::string& text) override { errors.push_back(text); }
    void showInformation(const std::string&, const std::string&) override {}
    std::vector<std::string> errors;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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

}  // namespace

// The scanner alone, fed pieces of 1 to 8 bytes, finds the record ends the model finds.
void checkScannerInPieces(const std::string& data, std::size_t pieceSize) {
    std::vector<std::size_t> expected;
    bool expectOpen = false;
    std::size_t offset = 0;
    const auto all = lines(data);
    for (std::size_t i = 0; i < all.size(); ++i) {
        offset += all[i].size();
        if (!holdsEor(all[i])) continue;
        const char last = all[i].back();
        if (i + 1 == all.size() && last != '\n') {
            expectOpen = true;  // no line end yet, or a CR that an LF might still follow
        } else {
            expected.push_back(offset);
        }
    }
    splintra::RecordScanner scanner;
    std::vector<std::size_t> found;
    for (std::size_t at = 0; at < data.size(); at += pieceSize) {
        const std::string_view piece = std::string_view(data).substr(at, pieceSize);
        const std::size_t stop = scanner.scan(piece, [&](std::size_t k) {
            found.push_back(at + k);
            return true;
        });
        check(stop == piece.size(), "scanner stops only when asked");
    }
    check(found == expected, "scanner finds the record ends");
    check(scanner.finish() == expectOpen, "scanner knows an open record at the end");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 2) return 0;
    const std::int64_t n = static_cast<std::int64_t>(bytes[0] % 64) - 2;
    const std::size_t bufferSize = 8 + bytes[1];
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
    splintra::DivisionRun run(bufferSize);
    const std::int64_t files = run.run(source, n, host);
    check(readAll(source) == data, "source changed");

    const splintra::model::Log expected = splintra::model::split(data);
    if (expected.header.empty()) {
        check(files == 0 && host.errors == std::vector<std::string>{splintra::kNoHeaderEndText},
              "no <eoh>");
        return 0;
    }
    if (expected.body.empty()) {
        check(files == 0 && host.errors == std::vector<std::string>{splintra::kNoRecordsText},
              "no records");
        return 0;
    }
    const std::vector<std::string> parts = splintra::model::parts(expected.body, n);

    check(host.errors.empty() && files == static_cast<std::int64_t>(parts.size()),
          "number of files");
    check(n > 0 || files == 1, "N <= 0 gives one file");

    std::string joined;
    for (std::int64_t i = 1; i <= files; ++i) {
        const std::string part = readAll(dir + "/LOG_" + std::to_string(i) + ".adi");
        check(part.compare(0, expected.header.size(), expected.header) == 0, "header at the top");
        const std::string records = part.substr(expected.header.size());
        check(records == parts[static_cast<std::size_t>(i - 1)], "file ends where the model says");
        if (i < files) {
            const auto recordLines = lines(records);
            check(holdsEor(recordLines.back()), "a file ends after a record end");
            if (n >= 1) {
                std::int64_t count = 0;
                for (const auto& line : recordLines) count += holdsEor(line);
                check(count == n, "N records in every file but the last");
            }
        }
        joined += records;
    }
    check(joined == expected.body, "outputs put together give back the source");
    check(std::distance(std::filesystem::directory_iterator(dir), {}) == files + 1,
          "no stray files");
    return 0;
}
