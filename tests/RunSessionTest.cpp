// The window's logic without a toolkit: the panel's options, and the life of a run as a
// stand-in view sees it.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "RunSession.h"
#include "TestSupport.h"

namespace splintra::window {
namespace {

using test::readFile;
using test::ScopedTempDir;
using test::writeFile;

/// Records what the session shows, and answers as told.
class StandInView : public WindowView {
  public:
    void runStarted() override { events.push_back("started"); }
    void showProgress(int, int) override {}
    void hideProgress() override {}
    void processEvents() override {}
    void runEnded() override { events.push_back("ended"); }
    void showError(const std::string& text) override { errors.push_back(text); }
    void showErrorReport(const std::string& text, const std::string& detail) override {
        errors.push_back(text + " / " + detail);
    }
    SummaryChoice askSummary(const std::string& text, const std::string&,
                             const std::vector<std::string>& olderFiles) override {
        summaries.push_back(text);
        removalOffered = !olderFiles.empty();
        if (whileAsked) whileAsked();
        return choice;
    }
    bool showPreview(const std::vector<FileReport>& files, const std::string& text) override {
        planned = files;
        previewText = text;
        return divide;
    }
    void showFindings(const std::vector<FindingRow>& rows, const std::string& summary) override {
        findings = rows;
        findingsSummary = summary;
    }
    DivideChoice askDivideAnyway(const std::string& question) override {
        questions.push_back(question);
        return answer;
    }
    void showFolder(const std::string&, const std::string&) override {}
    void closeWindow() override { events.push_back("closed"); }

    std::vector<std::string> events, errors, summaries, questions;
    std::vector<FileReport> planned;
    std::string previewText, findingsSummary;
    std::vector<FindingRow> findings;
    bool removalOffered = false, divide = false;
    DivideChoice answer = DivideChoice::Cancel;  ///< to the question before dividing
    SummaryChoice choice = SummaryChoice::Ok;
    std::function<void()> whileAsked;  ///< what happens while the summary is shown
};

// The panel as a user leaves it: open or not, and what its boxes hold.
PanelOptions panelOf(bool open, const char* size, const char* unit, const char* groups,
                     const char* folder, bool repair) {
    PanelOptions panel;
    panel.open = open;
    panel[Part::SizeBox] = size;
    panel[Part::SizeUnit] = unit;
    panel[Part::GroupsBox] = groups;
    panel[Part::FolderBox] = folder;
    panel[Part::Repair] = repair ? "1" : "";
    return panel;
}

struct OptionsCase {
    const char* name;
    PanelOptions panel;
    bool preview;
    std::int64_t records, bytes;
    std::string groupBy, error;
    bool repair;
};

void PrintTo(const OptionsCase& c, std::ostream* os) {
    *os << c.name;
}

class PanelOptionsTest : public testing::TestWithParam<OptionsCase> {};

TEST_P(PanelOptionsTest, ReadAsTheToolWouldTakeThem) {
    const OptionsCase& c = GetParam();
    const ReadOptions read = readOptions(500, c.panel, c.preview);
    EXPECT_EQ(read.error, c.error);
    if (!c.error.empty()) return;
    EXPECT_EQ(read.options.limits.records, c.records);
    EXPECT_EQ(read.options.limits.bytes, c.bytes);
    EXPECT_EQ(read.options.groupBy, c.groupBy);
    EXPECT_EQ(read.options.repair, c.repair);
    EXPECT_EQ(read.options.dryRun, c.preview);
}

INSTANTIATE_TEST_SUITE_P(
    Panels, PanelOptionsTest,
    testing::Values(
        OptionsCase{"ClosedAppliesNothing", panelOf(false, "2", "MB", "band", "", true), false, 500,
                    0, "", "", false},
        OptionsCase{"SizeInMegabytes", panelOf(true, " 2 ", "MB", "", "", false), false, 500,
                    2000000, "", "", false},
        OptionsCase{"SizeInKilobytesAndALabelForItsKey",
                    panelOf(true, "60", "KB", "station callsign", "", false), true, 500, 60000,
                    "station_callsign", "", false},
        OptionsCase{"ZeroIsNoLimitAndRepairTicked", panelOf(true, "0", "KB", "band,mode", "", true),
                    false, 500, 0, "band,mode", "", true},
        OptionsCase{"ASizeThatIsNoNumber", panelOf(true, "1.5", "MB", "", "", false), false, 0, 0,
                    "", "Max. file size: 1.5 is not a whole number.", false},
        OptionsCase{"ARepeatedField", panelOf(true, "", "MB", "band,BAND", "", false), false, 0, 0,
                    "", "Separate files by: the field band is named twice.", false}),
    [](const auto& info) { return std::string(info.param.name); });

const std::string kHead = "h<eoh>\n";
const std::string kGood = "<CALL:4>K1AB<eor>\n";

// A run with Repair ticked: the preview lists the rejected file as a row of its own, Divide
// writes the plan, and the summary tells what was mended and set aside; the controls act again.
TEST(RunSessionTest, RepairPreviewAndSummary) {
    ScopedTempDir dir;
    writeFile(dir.file("LOG.adi"),
              kHead + "<NAME:6>J\xC3\xBCrgen<eor>\n<CALL:x>K1AB<eor>\n" + kGood);
    StandInView view;
    RunSession session(view);
    PanelOptions panel;
    panel.open = true;
    panel[Part::Repair] = "1";
    view.divide = true;
    session.preview(dir.file("LOG.adi"), 1, panel);
    ASSERT_EQ(view.planned.size(), 3u);
    EXPECT_EQ(view.planned[2].path, dir.file("LOG_rejected.adi"));
    EXPECT_EQ(view.planned[2].records, 1);
    EXPECT_EQ(view.previewText,
              "ADIF file would be divided for 2 files\n"
              "Would mend 1 length in 1 QSO; would set aside 1 QSO in LOG_rejected.adi");
    ASSERT_EQ(view.summaries.size(), 1u);
    EXPECT_EQ(view.summaries[0],
              "ADIF file is divided for 2 files\n"
              "Mended 1 length in 1 QSO; 1 QSO set aside in LOG_rejected.adi");
    EXPECT_EQ(readFile(dir.file("LOG_1.adi")), kHead + "<NAME:7>J\xC3\xBCrgen<eor>\n");
    EXPECT_EQ(readFile(dir.file("LOG_rejected.adi")), kHead + "<CALL:x>K1AB<eor>\n");
    EXPECT_EQ(view.events, (std::vector<std::string>{"started", "ended", "started", "ended"}));
    EXPECT_TRUE(view.errors.empty());
}

// After a check that found errors, Start asks first, unless Repair is ticked; the check's last
// line says what Repair would mend.
TEST(RunSessionTest, StartAsksAfterErrorsUnlessRepairing) {
    ScopedTempDir dir;
    writeFile(dir.file("LOG.adi"), kHead + "<NAME:6>J\xC3\xBCrgen<eor>\n<CALL:9>K1AB<eor>\n");
    StandInView view;
    RunSession session(view);
    session.check(dir.file("LOG.adi"));
    // A check locks the window and shows its progress as a run does.
    EXPECT_EQ(view.events, (std::vector<std::string>{"started", "ended"}));
    EXPECT_EQ(view.findingsSummary.substr(view.findingsSummary.rfind('\n') + 1),
              "1 length can be mended with Repair, which would set 1 QSO aside");
    PanelOptions panel;
    panel.open = true;
    session.start(dir.file("LOG.adi"), 1000, panel);
    EXPECT_EQ(view.questions.size(), 1u);
    EXPECT_TRUE(view.summaries.empty());
    // Repair and divide: as with Repair ticked.
    view.answer = DivideChoice::RepairAndDivide;
    session.start(dir.file("LOG.adi"), 1000, panel);
    EXPECT_EQ(view.questions.size(), 2u);
    ASSERT_EQ(view.summaries.size(), 1u);
    EXPECT_EQ(view.summaries[0],
              "ADIF file is divided for 1 files\nMended 1 length in 1 QSO; 1 QSO set aside in "
              "LOG_rejected.adi");
    EXPECT_EQ(readFile(dir.file("LOG_rejected.adi")), kHead + "<CALL:9>K1AB<eor>\n");
    view.summaries.clear();
    view.answer = DivideChoice::Cancel;
    panel[Part::Repair] = "1";
    session.start(dir.file("LOG.adi"), 1000, panel);
    EXPECT_EQ(view.questions.size(), 2u);
    ASSERT_EQ(view.summaries.size(), 1u);
    EXPECT_EQ(readFile(dir.file("LOG_1.adi")), kHead + "<NAME:7>J\xC3\xBCrgen<eor>\n");
}

// Bad options stop Start before anything is read; older files are offered for removal, and
// Remove older files removes exactly those.
TEST(RunSessionTest, BadOptionsAndOlderFiles) {
    ScopedTempDir dir;
    writeFile(dir.file("LOG.adi"), kHead + kGood + kGood + kGood);
    StandInView view;
    RunSession session(view);
    PanelOptions panel;
    panel.open = true;
    panel[Part::SizeBox] = "x";
    session.start(dir.file("LOG.adi"), 1, panel);
    EXPECT_EQ(view.errors, std::vector<std::string>{"Max. file size: x is not a whole number."});
    EXPECT_TRUE(view.events.empty());
    session.start(dir.file("LOG.adi"), 1);
    EXPECT_FALSE(view.removalOffered);
    view.choice = SummaryChoice::RemoveOlderFiles;
    session.start(dir.file("LOG.adi"), 2);
    EXPECT_TRUE(view.removalOffered);
    EXPECT_EQ(test::listFolder(dir.path()),
              (std::set<std::string>{"LOG.adi", "LOG_1.adi", "LOG_2.adi"}));
}

// Remove older files removes a file only while it is the one that was listed: one written
// again, or put in its place, while the summary is shown stays, and the user is told.
TEST(RunSessionTest, RemoveLeavesAFileChangedSinceItWasListed) {
    ScopedTempDir dir;
    writeFile(dir.file("LOG.adi"), kHead + kGood + kGood + kGood + kGood);
    StandInView view;
    RunSession session(view);
    session.start(dir.file("LOG.adi"), 1);
    view.choice = SummaryChoice::RemoveOlderFiles;
    view.whileAsked = [&] {
        writeFile(dir.file("LOG_3.adi"), "the user's own, written since");
        std::filesystem::remove(dir.file("LOG_4.adi"));
        writeFile(dir.file("LOG_4.adi.new"), kHead + kGood);
        std::filesystem::rename(dir.file("LOG_4.adi.new"), dir.file("LOG_4.adi"));
    };
    session.start(dir.file("LOG.adi"), 2);
    ASSERT_EQ(view.summaries.size(), 2u);
    EXPECT_EQ(view.summaries[1],
              "ADIF file is divided for 2 files\n2 older files from an earlier run remain:\n"
              "  LOG_3.adi\n  LOG_4.adi");
    EXPECT_EQ(view.errors,
              std::vector<std::string>{"2 older files changed after they were listed and were not "
                                       "removed:\n  LOG_3.adi\n  LOG_4.adi"});
    EXPECT_EQ(readFile(dir.file("LOG_3.adi")), "the user's own, written since");
    EXPECT_EQ(readFile(dir.file("LOG_4.adi")), kHead + kGood);
}

// Every division tells, in the window's words, what log services would cut or refuse.
TEST(RunSessionTest, TheSummaryTellsOfFaults) {
    ScopedTempDir dir;
    writeFile(
        dir.file("LOG.adi"),
        kHead + "<NAME:6>J\xC3\xBCrgen<eor>\n<NAME:6>J\xC3\xBCrgen<eor>\n<CALL:x>K1AB<eor>\n");
    StandInView view;
    RunSession session(view);
    session.start(dir.file("LOG.adi"), 1000);
    ASSERT_EQ(view.summaries.size(), 1u);
    EXPECT_EQ(view.summaries[0],
              "ADIF file is divided for 1 files\n2 lengths count characters and 1 QSO is broken: "
              "Repair mends the lengths and sets the broken QSOs aside; Check lists them");
    writeFile(dir.file("LOG.adi"), kHead + kGood);
    session.start(dir.file("LOG.adi"), 1000);
    ASSERT_EQ(view.summaries.size(), 2u);
    EXPECT_EQ(view.summaries[1], "ADIF file is divided for 1 files");
}

// What the tool warns of, the summary and the preview say below what was made.
TEST(RunSessionTest, TheSummaryTellsWhatTheToolWarnsOf) {
    ScopedTempDir dir;
    writeFile(dir.file("LOG.adi"), kHead + kGood + kGood);
    StandInView view;
    RunSession session(view);
    const PanelOptions panel = panelOf(true, "", "MB", "gridsqare", "", false);
    const std::string warning =
        "no QSO has the field GRIDSQARE: every QSO went into the group _none";
    session.preview(dir.file("LOG.adi"), 1000, panel);
    EXPECT_EQ(view.previewText, "ADIF file would be divided for 1 files\n" + warning);
    session.start(dir.file("LOG.adi"), 1000, panel);
    ASSERT_EQ(view.summaries.size(), 1u);
    EXPECT_EQ(view.summaries[0],
              "ADIF file is divided for 1 files\n  _none: 1 files, 2 QSOs\n" + warning);
}

}  // namespace
}  // namespace splintra::window
