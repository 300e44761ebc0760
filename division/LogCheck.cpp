#include "LogCheck.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "AdifScanner.h"
#include "CheckWalk.h"
#include "Errors.h"
#include "InputFile.h"
#include "Texts.h"

namespace splintra {

namespace {

// How far past a part's planned start its seam is looked for: first, and at most.
constexpr std::size_t kFirstSeamSearchBytes = std::size_t{64} << 10;
constexpr std::size_t kSeamSearchBytes = std::size_t{1} << 20;
constexpr int kMaxParts = 8;

bool isAdiName(const std::string& path) {
    std::string ext = path.substr(std::min(path.size(), path.find_last_of('.')));
    for (char& c : ext) c = static_cast<char>(c | 0x20);
    return ext == ".adi" || ext == ".adif";
}

// The first seam in `bytes`: right after the first LF that follows an <eor> and blanks; npos
// for none.
std::size_t seamIn(std::string_view bytes) {
    for (std::size_t at = bytes.find('<'); at != std::string_view::npos;
         at = bytes.find('<', at + 1)) {
        if (bytes.size() - at < 5 || !AdifScanner::isRecordEnd(bytes.data() + at)) continue;
        std::size_t k = at + 5;
        while (k < bytes.size() && (bytes[k] == ' ' || bytes[k] == '\t' || bytes[k] == '\r')) ++k;
        if (k < bytes.size() && bytes[k] == '\n') return k + 1;
    }
    return std::string_view::npos;
}

// Seams that divide the log into up to `parts.count` parts of at least `parts.minBytes`, each
// found from where its part would start.
std::vector<std::int64_t> findSeams(InputFile& file, const LogCheck::Parts& parts) {
    const std::int64_t size = file.size();
    std::int64_t count =
        parts.count > 0
            ? parts.count
            : std::clamp<int>(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxParts);
    count = std::min(count, size / std::max<std::int64_t>(parts.minBytes, 1));
    std::vector<std::int64_t> seams;
    std::string buffer;
    for (std::int64_t k = 1; k < count; ++k) {
        const std::int64_t from = std::max(size / count * k, seams.empty() ? 0 : seams.back());
        // Most logs have one within a few hundred bytes: a small read first.
        std::size_t seam = std::string_view::npos;
        for (std::size_t want = kFirstSeamSearchBytes; seam == std::string_view::npos; want *= 16) {
            buffer.resize(want);
            std::size_t n = 0;
            for (std::size_t got = 1; got != 0 && n < want; n += got)
                got = file.readAt(from + static_cast<std::int64_t>(n), buffer.data() + n, want - n);
            seam = seamIn(std::string_view(buffer.data(), n));
            if (n < want || want >= kSeamSearchBytes) break;
        }
        if (seam == std::string_view::npos) continue;
        const std::int64_t at = from + static_cast<std::int64_t>(seam);
        if (at < size && (seams.empty() || at > seams.back())) seams.push_back(at);
    }
    return seams;
}

// The findings of the walks, told in the log's order and counted.
class Told {
  public:
    explicit Told(const LogCheck::Sink& found) : found_(found) {}

    // A finding a walk counted.
    void tell(const Finding& finding) {
        if (++told_[static_cast<std::size_t>(finding.kind)] <= LogCheck::kMaxPerKind)
            found_(finding);
    }
    // The counts of a walk.
    void count(const CheckSummary& walk) {
        summary_.records += walk.records;
        summary_.errors += walk.errors;
        summary_.warnings += walk.warnings;
        for (std::size_t k = 0; k < Finding::kKinds; ++k) summary_.perKind[k] += walk.perKind[k];
    }
    // A finding of the whole log.
    void add(const Finding& finding) {
        ++summary_.perKind[static_cast<std::size_t>(finding.kind)];
        ++(finding.isError() ? summary_.errors : summary_.warnings);
        tell(finding);
    }
    const CheckSummary& summary() const { return summary_; }

  private:
    const LogCheck::Sink& found_;
    std::array<std::int64_t, Finding::kKinds> told_{};
    CheckSummary summary_;
};

// A walk from a seam, on a thread of its own.
struct Part {
    std::atomic<bool> cancelled{false};
    std::vector<Finding> told;
    WalkResult result;
    std::exception_ptr error;
    std::thread thread;
};

// Cancels and joins the parts' threads however the check ends.
class PartThreads {
  public:
    explicit PartThreads(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) parts_.push_back(std::make_unique<Part>());
    }
    ~PartThreads() {
        for (const auto& part : parts_) part->cancelled = true;
        for (const auto& part : parts_)
            if (part->thread.joinable()) part->thread.join();
    }
    PartThreads(const PartThreads&) = delete;
    PartThreads& operator=(const PartThreads&) = delete;

    Part& operator[](std::size_t i) { return *parts_[i]; }

  private:
    std::vector<std::unique_ptr<Part>> parts_;
};

CheckSummary check(InputFile& file, bool adi, const LogCheck::Sink& found,
                   const LogCheck::Parts& division) {
    const std::vector<std::int64_t> seams = findSeams(file, division);
    PartThreads parts(seams.size());
    for (std::size_t j = 0; j < seams.size(); ++j) {
        Part& part = parts[j];
        WalkPlan plan{&file,
                      adi,
                      seams[j],
                      {seams.begin() + static_cast<std::ptrdiff_t>(j) + 1, seams.end()},
                      [&part](Finding&& f) { part.told.push_back(std::move(f)); },
                      &part.cancelled};
        part.thread = std::thread([&part, plan = std::move(plan)] {
            try {
                part.result = walkLog(plan);
            } catch (...) {
                part.error = std::current_exception();
            }
        });
    }

    Told told(found);
    WalkResult walk = walkLog({&file, adi, 0, seams, [&told](Finding&& f) { told.tell(f); }});
    told.count(walk.summary);
    SameQsos sameQsos = std::move(walk.sameQsos);
    std::int64_t highValues = walk.highValues;
    bool highAllUtf8 = walk.highAllUtf8;
    std::optional<Finding> firstHigh = walk.firstHigh;
    // Each walk that stopped at a seam goes on with the walk from there, its lines and records
    // counted on from those before.
    std::int64_t lineBase = 0, recordBase = 0;
    std::size_t firstSeam = 0;  // the index in `seams` of the walk's first seam
    while (walk.stoppedAt >= 0) {
        const std::size_t j = firstSeam + static_cast<std::size_t>(walk.stoppedAt);
        lineBase += walk.seamLine - 1;
        recordBase += walk.summary.records;
        Part& part = parts[j];
        part.thread.join();
        if (part.error) std::rethrow_exception(part.error);
        const auto onward = [&](Finding& f) {
            f.line += lineBase;
            f.record += recordBase;
        };
        for (Finding& f : part.told) {
            onward(f);
            told.tell(f);
        }
        walk = std::move(part.result);
        told.count(walk.summary);
        sameQsos.append(std::move(walk.sameQsos), static_cast<std::uint32_t>(recordBase), lineBase);
        highValues += walk.highValues;
        highAllUtf8 = highAllUtf8 && walk.highAllUtf8;
        if (!firstHigh && walk.firstHigh) onward(*(firstHigh = walk.firstHigh));
        firstSeam = j + 1;
    }
    for (const SameQsos::Repeat& r : sameQsos.repeats())
        told.add(Finding{Finding::Kind::SameQso, r.place.line, r.place.column, r.place.record, "",
                         sameQsoText(r.first)});
    if (firstHigh) {
        firstHigh->text = bytesAbove127Text(highValues, highAllUtf8);
        told.add(*firstHigh);
    }
    return told.summary();
}

}  // namespace

CheckSummary LogCheck::run(const std::string& path, const Sink& found) {
    return run(path, found, Parts{});
}

CheckSummary LogCheck::run(const std::string& path, const Sink& found, const Parts& parts) {
    InputFile file;
    file.open(path);
    try {
        return check(file, isAdiName(path), found, parts);
    } catch (const Error& e) {
        if (e.kind() != Error::Kind::SourceChanged) throw;
        throw Error(Error::Kind::CheckedSourceChanged, e.path(), 0);
    }
}

}  // namespace splintra
