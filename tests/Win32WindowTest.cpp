// The Win32 window, driven from outside through window messages, as a user's clicks and keys
// would drive it: the real splintra.exe, its real boxes, real files in a temporary folder.
// SPLINTRA_EXE and SPLINTRA_SPLIT_EXE name the two programs.

#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ControlIds.h"
#include "ServiceLogs.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kHeader = "Test log\r\n<EOH>\r\n";

std::string records(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "<CALL:5>Q" + std::to_string(10000 + i).substr(1) + " <EOR>\r\n";
    return text;
}

std::wstring environment(const wchar_t* name) {
    wchar_t value[MAX_PATH * 2] = {};
    const DWORD n = ::GetEnvironmentVariableW(name, value, MAX_PATH * 2);
    return n > 0 && n < MAX_PATH * 2 ? std::wstring(value, n) : std::wstring();
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A folder of its own for each test, removed with what is in it.
class TempDir {
  public:
    TempDir() {
        std::mt19937_64 random{std::random_device{}()};
        do {
            path_ = fs::temp_directory_path() / (L"splintra-window-" + std::to_wstring(random()));
        } while (!fs::create_directory(path_));
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::wstring& name) const { return path_ / name; }

  private:
    fs::path path_;
};

/// File names in a folder, sorted.
std::vector<std::wstring> namesIn(const fs::path& folder) {
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().wstring());
    std::sort(names.begin(), names.end());
    return names;
}

std::wstring textOf(HWND window) {
    DWORD_PTR length = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                          SMTO_ABORTIFHUNG, 5000, &copied);
    text.resize(copied);
    return text;
}

std::wstring classOf(HWND window) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

/// Everything a box says: the texts of its children, one a line, buttons left out.
std::wstring boxText(HWND box) {
    std::wstring text;
    ::EnumChildWindows(
        box,
        [](HWND child, LPARAM out) -> BOOL {
            const std::wstring line = textOf(child);
            if (classOf(child) != L"Button" && ::IsWindowVisible(child) && !line.empty())
                *reinterpret_cast<std::wstring*>(out) += line + L"\n";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&text));
    return text;
}

/// The labels of a box's buttons, without their "&".
std::vector<std::wstring> buttonsOf(HWND box) {
    std::vector<std::wstring> labels;
    ::EnumChildWindows(
        box,
        [](HWND child, LPARAM out) -> BOOL {
            if (classOf(child) == L"Button" && ::IsWindowVisible(child)) {
                std::wstring label = textOf(child);
                std::erase(label, L'&');
                reinterpret_cast<std::vector<std::wstring>*>(out)->push_back(label);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&labels));
    return labels;
}

/// Presses the box's button labelled `label` ("&" left out).
void press(HWND box, const std::wstring& label) {
    struct Search {
        std::wstring label;
        HWND found = nullptr;
    } search{label};
    ::EnumChildWindows(
        box,
        [](HWND child, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            std::wstring text = textOf(child);
            std::erase(text, L'&');
            if (classOf(child) == L"Button" && text == s.label) s.found = child;
            return s.found == nullptr;
        },
        reinterpret_cast<LPARAM>(&search));
    ASSERT_NE(search.found, nullptr) << "no button " << fs::path(label).string();
    ::PostMessageW(search.found, BM_CLICK, 0, 0);
}

/// Waits up to `limit` for `condition`.
template <typename Condition>
bool waitFor(Condition condition, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

/// The real program, started in a folder of its own; ended, by force if need be, at the end.
class Splintra {
  public:
    explicit Splintra(const fs::path& folder, const std::wstring& argument = {}) {
        const std::wstring exe = environment(L"SPLINTRA_EXE");
        std::wstring command = L"\"" + exe + L"\"";
        if (!argument.empty()) command += L" \"" + argument + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!::CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              folder.c_str(), &startup, &process_))
            return;
        ::WaitForInputIdle(process_.hProcess, 10000);
        waitFor([this] { return (form_ = topWindow(kFormClassName, nullptr)) != nullptr; });
    }
    ~Splintra() {
        if (process_.hProcess == nullptr) return;
        if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
            ::TerminateProcess(process_.hProcess, 99);
            ::WaitForSingleObject(process_.hProcess, 5000);
        }
        ::CloseHandle(process_.hThread);
        ::CloseHandle(process_.hProcess);
    }

    HWND form() const { return form_; }
    HWND operator[](int id) const { return ::GetDlgItem(form_, id); }

    /// The program's visible top-level window of class `className` (any when null) and, when
    /// given, caption `caption`; waits for it up to 20 s.
    HWND waitForWindow(const wchar_t* className, const std::wstring& caption) const {
        HWND found = nullptr;
        waitFor([&] { return (found = topWindow(className, caption.c_str())) != nullptr; });
        return found;
    }
    /// A box: the message box or task dialog captioned `caption`.
    HWND waitForBox(const std::wstring& caption) const { return waitForWindow(L"#32770", caption); }

    /// Waits for the program to end; its exit code, or -1 when it did not end in 20 s.
    int exitCode() const {
        if (::WaitForSingleObject(process_.hProcess, 20000) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        ::GetExitCodeProcess(process_.hProcess, &code);
        return static_cast<int>(code);
    }
    bool running() const { return ::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }
    /// Ends the program at once, as the task manager does.
    void kill() const {
        ::TerminateProcess(process_.hProcess, 1);
        ::WaitForSingleObject(process_.hProcess, 20000);
    }

    /// Types into the source box and the number box, then presses Start.
    void start(const fs::path& source, const std::wstring& number) const {
        setText(kSourceBoxId, source.wstring());
        setText(kNumberBoxId, number);
        ::PostMessageW((*this)[kStartButtonId], BM_CLICK, 0, 0);
    }
    void setText(int id, const std::wstring& text) const {
        ::SendMessageW((*this)[id], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    std::wstring text(int id) const { return textOf((*this)[id]); }

  private:
    HWND topWindow(const wchar_t* className, const wchar_t* caption) const {
        struct Search {
            DWORD process;
            const wchar_t* className;
            const wchar_t* caption;
            HWND found = nullptr;
        } search{process_.dwProcessId, className, caption};
        ::EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto& s = *reinterpret_cast<Search*>(data);
                DWORD owner = 0;
                ::GetWindowThreadProcessId(window, &owner);
                if (owner == s.process && ::IsWindowVisible(window) &&
                    (s.className == nullptr || classOf(window) == s.className) &&
                    (s.caption == nullptr || textOf(window) == s.caption))
                    s.found = window;
                return s.found == nullptr;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    PROCESS_INFORMATION process_{};
    HWND form_ = nullptr;
};

/// Runs splintra-split.exe with `arguments` in `folder`; its exit code, or -1.
int runTool(const fs::path& folder, const std::wstring& arguments) {
    const std::wstring exe = environment(L"SPLINTRA_SPLIT_EXE");
    std::wstring command = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.c_str(), &startup, &process))
        return -1;
    DWORD code = 1;
    if (::WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

/// What splintra-split.exe makes of `log`, named `name`, with `options`, in a folder of its own.
std::vector<std::pair<std::wstring, std::string>> toolFiles(const std::string& log,
                                                            const std::wstring& name,
                                                            const std::wstring& options) {
    TempDir dir;
    writeFile(dir / name, log);
    std::vector<std::pair<std::wstring, std::string>> files;
    if (runTool(dir.path(), L"-q " + options + L" \"" + name + L"\"") != 0) return files;
    for (const std::wstring& file : namesIn(dir.path()))
        files.emplace_back(file, readFile(dir / file));
    return files;
}

std::vector<std::pair<std::wstring, std::string>> filesIn(const fs::path& folder) {
    std::vector<std::pair<std::wstring, std::string>> files;
    for (const std::wstring& file : namesIn(folder))
        files.emplace_back(file, readFile(folder / file));
    return files;
}

RECT placeOf(HWND control) {
    RECT r{};
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class Win32WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (environment(L"SPLINTRA_EXE").empty()) GTEST_SKIP() << "SPLINTRA_EXE is not set";
    }
    TempDir dir;
};

TEST_F(Win32WindowTest, OpensWithItsDefaults) {
    Splintra app(dir.path());
    ASSERT_NE(app.form(), nullptr);
    EXPECT_EQ(textOf(app.form()), L"  Splintra");
    EXPECT_EQ(app.text(kSourceBoxId), L"");
    EXPECT_EQ(app.text(kNumberBoxId), L"1000");
    EXPECT_FALSE(::IsWindowVisible(app[kProgressBarId]));

    RECT client{};
    ::GetClientRect(app.form(), &client);
    EXPECT_EQ(client.right, 398);  // Wine's default of 96 DPI
    EXPECT_EQ(client.bottom, 125);
    const LONG style = ::GetWindowLongW(app.form(), GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);

    struct Control {
        int id;
        const wchar_t* caption;
        RECT place;
    };
    const Control controls[] = {
        {kSourceBoxId, nullptr, {16, 16, 281, 37}},
        {kBrowseButtonId, L"Browse", {304, 16, 379, 41}},
        {kInfoButtonId, L"Info", {304, 56, 379, 77}},
        {kEndButtonId, L"End", {304, 84, 379, 105}},
        {kStartButtonId, L"Start", {208, 56, 283, 105}},
        {kProgressBarId, nullptr, {0, 115, 398, 125}},
        {kSourceLabelId, L"Source file:", {16, 0, 0, 13}},
        {kRecordsLabelId, L"QSOs' Number in one file", {16, 48, 102, 74}},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.id);
        if (c.caption != nullptr) EXPECT_EQ(app.text(c.id), c.caption);
        const RECT r = placeOf(app[c.id]);
        EXPECT_EQ(r.left, c.place.left);
        EXPECT_EQ(r.top, c.place.top);
        if (c.place.right != 0) EXPECT_EQ(r.right, c.place.right);
        // A label is measured in the font in use: as designed, or larger where its text needs it.
        const bool label = c.id == kSourceLabelId || c.id == kRecordsLabelId;
        if (label) {
            EXPECT_GE(r.bottom, c.place.bottom);
        } else {
            EXPECT_EQ(r.bottom, c.place.bottom);
        }
    }
    // The number box and its buttons fill the box's place together.
    EXPECT_EQ(placeOf(app[kNumberBoxId]).left, 16);
    EXPECT_EQ(placeOf(app[kNumberButtonsId]).right, 16 + 73);
    EXPECT_EQ(placeOf(app[kNumberButtonsId]).bottom, 80 + 22);

    // Tab order: the source box, Browse, Info, End, Start, the number box.
    std::vector<int> order;
    HWND at = app[kSourceBoxId];
    for (int i = 0; i < 6; ++i, at = ::GetNextDlgTabItem(app.form(), at, FALSE))
        order.push_back(::GetDlgCtrlID(at));
    EXPECT_EQ(order, (std::vector<int>{kSourceBoxId, kBrowseButtonId, kInfoButtonId, kEndButtonId,
                                       kStartButtonId, kNumberBoxId}));

    // Tab from the source box to Info, through the dialog manager, and Return presses it.
    for (UINT key : {VK_TAB, VK_TAB, VK_RETURN}) {
        ::PostMessageW(app[kSourceBoxId], WM_KEYDOWN, key, 1);
        ::PostMessageW(app[kSourceBoxId], WM_KEYUP, key, 0xC0000001);
    }
    const HWND about = app.waitForBox(L"About Splintra...");
    ASSERT_NE(about, nullptr);
    EXPECT_NE(boxText(about).find(L"Splintra 1.0.0.0\nDivides an ADIF log"), std::wstring::npos)
        << fs::path(boxText(about)).string();
    press(about, L"OK");
    ::PostMessageW(app[kEndButtonId], BM_CLICK, 0, 0);  // End
    EXPECT_EQ(app.exitCode(), 0);
}

// A path beyond ASCII typed into the box: the same files as splintra-split's, and the summary.
TEST_F(Win32WindowTest, StartDividesAsTheToolDoes) {
    const fs::path folder = dir / L"Prüfung Ø";
    fs::create_directory(folder);
    const std::string log = kHeader + records(25);
    writeFile(folder / L"Log-é.adi", log);
    Splintra app(dir.path());
    app.start(folder / L"Log-é.adi", L"10");
    const HWND summary = app.waitForBox(L"Information");
    ASSERT_NE(summary, nullptr);
    EXPECT_NE(boxText(summary).find(L"ADIF file is divided for 3 files"), std::wstring::npos);
    EXPECT_EQ(buttonsOf(summary).size(), 2u);  // OK and Open folder: no older files
    press(summary, L"OK");
    ASSERT_TRUE(waitFor([&] { return ::IsWindowEnabled(app[kStartButtonId]); }));
    const auto expected = toolFiles(log, L"Log-é.adi", L"-n 10");
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(filesIn(folder), expected);
}

TEST_F(Win32WindowTest, ErrorBoxes) {
    Splintra app(dir.path());
    app.start(L"", L"1000");
    HWND box = app.waitForBox(L"Error");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(boxText(box), L"No source file set!\n");
    press(box, L"OK");

    const fs::path missing = dir / L"missing.adi";
    app.start(missing, L"1000");
    box = app.waitForBox(L"Splintra");
    ASSERT_NE(box, nullptr);
    const std::wstring text = boxText(box);
    EXPECT_NE(text.find(L"Cannot open file " + missing.wstring() + L"."), std::wstring::npos)
        << fs::path(text).string();
    EXPECT_NE(text.find(missing.wstring() + L": "), std::wstring::npos);  // the path and reason
    press(box, L"OK");
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

// What typed keys and the arrows do to the number box, and its mark for a text that is no
// whole number.
TEST_F(Win32WindowTest, NumberBoxKeysAndArrows) {
    Splintra app(dir.path());
    const HWND box = app[kNumberBoxId];
    auto type = [&](wchar_t c) { ::SendMessageW(box, WM_CHAR, c, 1); };
    auto key = [&](UINT vk) { ::SendMessageW(box, WM_KEYDOWN, vk, 1); };
    auto marked = [&] { return ::GetPropW(box, kNoNumberProperty) != nullptr; };
    ::SendMessageW(box, EM_SETSEL, 4, 4);
    for (wchar_t c : {L'a', L' ', L'\r', L'x', L'#'}) type(c);  // dropped
    EXPECT_EQ(app.text(kNumberBoxId), L"1000");
    type(L'5');
    EXPECT_EQ(app.text(kNumberBoxId), L"10005");
    type(L'\b');
    type(L'-');
    EXPECT_EQ(app.text(kNumberBoxId), L"1000-");
    EXPECT_TRUE(marked());
    app.setText(kNumberBoxId, L"1000");
    EXPECT_FALSE(marked());
    key(VK_UP);
    EXPECT_EQ(app.text(kNumberBoxId), L"1001");
    key(VK_DOWN);
    key(VK_DOWN);
    EXPECT_EQ(app.text(kNumberBoxId), L"999");
    app.setText(kNumberBoxId, L"$10");
    key(VK_UP);
    EXPECT_EQ(app.text(kNumberBoxId), L"17");
    app.setText(kNumberBoxId, L"abc");  // as pasted: not filtered, but marked
    EXPECT_TRUE(marked());
    key(VK_UP);  // from 0
    EXPECT_EQ(app.text(kNumberBoxId), L"1");
    EXPECT_FALSE(marked());
}

/// The rows of a list view in another process, cell by cell.
std::vector<std::vector<std::wstring>> rowsOf(HWND list) {
    std::vector<std::vector<std::wstring>> rows;
    DWORD id = 0;
    ::GetWindowThreadProcessId(list, &id);
    const HANDLE process =
        ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
    if (process == nullptr) return rows;
    constexpr std::size_t kText = 256;
    auto* remote = static_cast<char*>(::VirtualAllocEx(
        process, nullptr, sizeof(LVITEMW) + kText * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE));
    const auto count = ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    const auto header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
    const auto columns = static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (LRESULT row = 0; row < count; ++row) {
        rows.emplace_back();
        for (int column = 0; column < columns; ++column) {
            LVITEMW item{};
            item.iSubItem = column;
            item.cchTextMax = kText;
            item.pszText = reinterpret_cast<LPWSTR>(remote + sizeof(LVITEMW));
            ::WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
            const auto n = ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                          reinterpret_cast<LPARAM>(remote));
            std::wstring text(static_cast<std::size_t>(n), L'\0');
            ::ReadProcessMemory(process, remote + sizeof(LVITEMW), text.data(),
                                text.size() * sizeof(wchar_t), nullptr);
            rows.back().push_back(text);
        }
    }
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    ::CloseHandle(process);
    return rows;
}

// The width of `text` in `list`'s font, as the list view measures it in its own process.
int stringWidthIn(HWND list, const std::wstring& text) {
    DWORD id = 0;
    ::GetWindowThreadProcessId(list, &id);
    const HANDLE process =
        ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
    if (process == nullptr) return -1;
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    void* remote = ::VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT, PAGE_READWRITE);
    ::WriteProcessMemory(process, remote, text.c_str(), bytes, nullptr);
    const auto width = static_cast<int>(
        ::SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(remote)));
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    ::CloseHandle(process);
    return width;
}

// A list window resized smaller and larger: it can be, its list gives way to its text, and the
// text and the button `buttonId` stay whole inside it, in that order.
void resizesKeepingItsParts(HWND window, int listId, int textId, int buttonId) {
    const LONG style = ::GetWindowLongW(window, GWL_STYLE);
    EXPECT_NE(style & WS_THICKFRAME, 0);
    EXPECT_NE(style & WS_MAXIMIZEBOX, 0);
    int lastListHeight = -1;
    for (const SIZE size : {SIZE{420, 300}, SIZE{900, 640}}) {
        ::SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        RECT client{}, list{}, text{}, button{};
        ::GetClientRect(window, &client);
        ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
        ::GetWindowRect(::GetDlgItem(window, listId), &list);
        ::GetWindowRect(::GetDlgItem(window, textId), &text);
        ::GetWindowRect(::GetDlgItem(window, buttonId), &button);
        EXPECT_LE(list.bottom, text.top) << size.cx;
        EXPECT_GT(text.bottom, text.top) << size.cx;
        EXPECT_LE(text.bottom, button.top) << size.cx;
        EXPECT_LE(button.bottom, client.bottom) << size.cx;
        EXPECT_LE(button.right, client.right) << size.cx;
        EXPECT_GT(list.bottom - list.top, lastListHeight) << size.cx;
        lastListHeight = list.bottom - list.top;
    }
}

TEST_F(Win32WindowTest, RemoveOlderFiles) {
    writeFile(dir / L"LOG.adi", kHeader + records(4));
    for (int i = 1; i <= 6; ++i) writeFile(dir / (L"LOG_" + std::to_wstring(i) + L".adi"), "old");
    Splintra app(dir.path());
    app.start(dir / L"LOG.adi", L"2");
    // Listed a row each, in a summary that can be resized.
    const HWND summary = app.waitForWindow(kSummaryClassName, L"Information");
    ASSERT_NE(summary, nullptr);
    // LOG_5.adi and LOG_6.adi are no files of this log's: its 4 QSOs make 4 files at most.
    EXPECT_EQ(rowsOf(::GetDlgItem(summary, kSummaryList)),
              (std::vector<std::vector<std::wstring>>{{L"LOG_3.adi"}, {L"LOG_4.adi"}}));
    EXPECT_EQ(textOf(::GetDlgItem(summary, kSummaryText)),
              L"ADIF file is divided for 2 files\n2 older files from an earlier run remain:");
    resizesKeepingItsParts(summary, kSummaryList, kSummaryText, IDOK);
    press(summary, L"Remove older files");
    ASSERT_TRUE(waitFor([&] { return namesIn(dir.path()).size() == 5; }));
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::wstring>{L"LOG.adi", L"LOG_1.adi", L"LOG_2.adi", L"LOG_5.adi",
                                         L"LOG_6.adi"}));
    EXPECT_EQ(readFile(dir / L"LOG_2.adi"), kHeader + records(4).substr(records(2).size()));
}

// End during a run: the run goes on to its summary, then the program ends.
TEST_F(Win32WindowTest, EndWaitsForTheRun) {
    writeFile(dir / L"LOG.adi", kHeader + records(1000));
    Splintra app(dir.path());
    app.start(dir / L"LOG.adi", L"1");
    ASSERT_TRUE(waitFor([&] { return !::IsWindowEnabled(app[kStartButtonId]); }));
    EXPECT_FALSE(::IsWindowEnabled(app[kBrowseButtonId]));  // no Browse during a run
    ::PostMessageW(app[kEndButtonId], BM_CLICK, 0, 0);
    ::PostMessageW(app.form(), WM_CLOSE, 0, 0);
    const HWND summary = app.waitForBox(L"Information");
    ASSERT_NE(summary, nullptr);
    EXPECT_NE(boxText(summary).find(L"ADIF file is divided for 1000 files"), std::wstring::npos);
    EXPECT_TRUE(app.running());
    press(summary, L"OK");
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_EQ(namesIn(dir.path()).size(), 1001u);
}

// The end of the user's session during a run stops it: only complete files remain.
TEST_F(Win32WindowTest, SessionEndStopsTheRun) {
    writeFile(dir / L"LOG.adi", kHeader + records(5000));
    Splintra app(dir.path());
    app.start(dir / L"LOG.adi", L"1");
    ASSERT_TRUE(waitFor([&] { return fs::exists(dir / L"LOG_10.adi"); }));
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(app.form(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000,
                          &answer);
    EXPECT_EQ(answer, TRUE);
    EXPECT_EQ(app.exitCode(), 0);
    const std::vector<std::wstring> names = namesIn(dir.path());
    EXPECT_LT(names.size(), 5001u);
    for (const std::wstring& name : names) {
        if (name == L"LOG.adi") continue;
        const std::string number = fs::path(name).stem().string().substr(4);
        EXPECT_EQ(
            readFile(dir / name),
            kHeader + "<CALL:5>Q" + std::string(4 - number.size(), '0') + number + " <EOR>\r\n")
            << fs::path(name).string();
    }
}

// The tool takes its command line in UTF-16: names beyond the ANSI code page reach it whole.
TEST_F(Win32WindowTest, ToolTakesNamesBeyondAscii) {
    writeFile(dir / L"Log-é ✓.adi", kHeader + records(2));
    EXPECT_EQ(runTool(dir.path(), L"-q -n 1 -o \"Ausgabe-ä ✓\" \"Log-é ✓.adi\""), 0);
    EXPECT_EQ(namesIn(dir / L"Ausgabe-ä ✓"),
              (std::vector<std::wstring>{L"Log-é ✓_1.adi", L"Log-é ✓_2.adi"}));
}

// However the program ends, even killed, an unfinished output leaves no file behind.
TEST_F(Win32WindowTest, AKilledRunLeavesNoUnfinishedFile) {
    const std::string big =
        kHeader + "<COMMENT:40000000>" + std::string(40000000, 'x') + "<EOR>\r\n";
    writeFile(dir / L"LOG.adi", big);
    auto unfinished = [&] {
        for (const std::wstring& name : namesIn(dir.path()))
            if (name.rfind(L".splintra-", 0) == 0) return true;
        return false;
    };
    Splintra app(dir.path());
    app.start(dir / L"LOG.adi", L"0");
    ASSERT_TRUE(waitFor(unfinished, 60s));
    app.kill();
    EXPECT_FALSE(unfinished());
    if (fs::exists(dir / L"LOG_1.adi")) EXPECT_EQ(readFile(dir / L"LOG_1.adi"), big);
}

// A log of three bands over two years.
std::string bandsLog() {
    std::string log = kHeader;
    const char* bands[] = {"20m", "40m", "80m"};
    for (int i = 0; i < 30; ++i)
        log += std::string("<QSO_DATE:8>") + (i < 15 ? "2023" : "2024") + "0101<BAND:3>" +
               bands[i % 3] + "<CALL:5>Q000" + std::to_string(i % 10) + " <EOR>\r\n";
    return log;
}

// The text on the clipboard, with its line ends as they are.
std::wstring clipboardText() {
    std::wstring text;
    if (!::OpenClipboard(nullptr)) return text;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(::GlobalLock(data));
        ::GlobalUnlock(data);
    }
    ::CloseClipboard();
    return text;
}

// The preview and the check's list can be resized and maximized, and show whole names: a long
// file name's column is as wide as the name.
TEST_F(Win32WindowTest, ListWindowsResizeAndShowNamesWhole) {
    const std::wstring name = L"ADIF_316_test_QSOs_2025_08_27_from_the_field_day_weekend.adi";
    writeFile(dir / name, "h<eoh>\r\n<CALL:9>K1AB<MODE:3>FT8<eor>\r\n<CALL:4>W1AW<eor>\r\n");
    Splintra app(dir.path());
    ::SendMessageW(app[kOptionsButtonId], BM_CLICK, 0, 0);
    app.setText(kSourceBoxId, (dir / name).wstring());

    ::PostMessageW(app[kPreviewButtonId], BM_CLICK, 0, 0);
    const HWND preview = app.waitForWindow(kPreviewClassName, L"Preview");
    ASSERT_NE(preview, nullptr);
    const HWND list = ::GetDlgItem(preview, kPreviewList);
    const auto rows = rowsOf(list);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_GE(::SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), stringWidthIn(list, rows[0][0]));
    resizesKeepingItsParts(preview, kPreviewList, kPreviewText, IDCANCEL);
    press(preview, L"Close");
    ASSERT_TRUE(waitFor([&] { return ::IsWindowEnabled(app[kStartButtonId]); }));

    ::PostMessageW(app[kCheckButtonId], BM_CLICK, 0, 0);
    const HWND check = app.waitForWindow(kFindingsClassName, L"Check");
    ASSERT_NE(check, nullptr);
    const HWND findings = ::GetDlgItem(check, kFindingsList);
    const auto found = rowsOf(findings);
    ASSERT_FALSE(found.empty());
    EXPECT_GE(::SendMessageW(findings, LVM_GETCOLUMNWIDTH, 5, 0),
              stringWidthIn(findings, found[0][5]));
    resizesKeepingItsParts(check, kFindingsList, kFindingsText, kCopyAll);
    press(check, L"Close");
}

// Check lists the findings, Copy all copies them as the tool prints them, and Start then asks
// before dividing: No writes nothing, Yes divides.
TEST_F(Win32WindowTest, CheckAndTheQuestionBeforeStart) {
    writeFile(dir / L"BAD.adi",
              "h<eoh>\r\n<CALL:9>K1AB<MODE:3>FT8<eor>\r\n<CALL:4>W1AW<QSO_DATE:8>20240105"
              "<TIME_ON:4>1200<BAND:3>20m<MODE:3>FT8<eor>\r\n");
    Splintra app(dir.path());
    ::SendMessageW(app[kOptionsButtonId], BM_CLICK, 0, 0);
    EXPECT_TRUE(::IsWindowVisible(app[kCheckButtonId]));
    app.setText(kSourceBoxId, (dir / L"BAD.adi").wstring());
    ::PostMessageW(app[kCheckButtonId], BM_CLICK, 0, 0);
    const HWND box = app.waitForWindow(kFindingsClassName, L"Check");
    ASSERT_NE(box, nullptr);
    const auto rows = rowsOf(::GetDlgItem(box, kFindingsList));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0],
              (std::vector<std::wstring>{L"Error", L"2", L"1", L"1", L"CALL",
                                         L"the length 9 ends inside the next tag <MODE:3>"}));
    EXPECT_EQ(rows[1][0], L"Warning");
    EXPECT_EQ(textOf(::GetDlgItem(box, kFindingsText)),
              L"2 records checked: 1 error, 1 warning\nRepair would set 1 QSO aside");
    press(box, L"Copy all");
    ASSERT_TRUE(waitFor([] { return clipboardText().find(L"2 records") != std::wstring::npos; }));
    const std::wstring copied = clipboardText();
    EXPECT_EQ(
        copied.substr(0, copied.find(L"\r\n")),
        L"BAD.adi:2:1: error: record 1: CALL: the length 9 ends inside the next tag <MODE:3>");
    EXPECT_EQ(std::count(copied.begin(), copied.end(), L'\n'), 4);
    press(box, L"Close");
    ASSERT_TRUE(waitFor([&] { return !::IsWindow(box); }));

    ::PostMessageW(app[kStartButtonId], BM_CLICK, 0, 0);
    HWND question = app.waitForBox(L"Splintra");
    ASSERT_NE(question, nullptr);
    EXPECT_NE(boxText(question).find(
                  L"This log has 1 errors that log services may refuse. Divide it anyway?"),
              std::wstring::npos);
    press(question, L"No");
    ASSERT_TRUE(waitFor([&] { return !::IsWindow(question); }));
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::wstring>{L"BAD.adi"});

    ::PostMessageW(app[kStartButtonId], BM_CLICK, 0, 0);
    question = app.waitForBox(L"Splintra");
    ASSERT_NE(question, nullptr);
    press(question, L"Yes");
    const HWND summary = app.waitForBox(L"Information");
    ASSERT_NE(summary, nullptr);
    press(summary, L"OK");
    ASSERT_TRUE(waitFor([&] { return ::IsWindowEnabled(app[kStartButtonId]); }));
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::wstring>{L"BAD.adi", L"BAD_1.adi"}));

    // Repair and divide: what the tool's --repair writes.
    fs::remove(dir / L"BAD_1.adi");
    ::PostMessageW(app[kStartButtonId], BM_CLICK, 0, 0);
    question = app.waitForBox(L"Splintra");
    ASSERT_NE(question, nullptr);
    press(question, L"Repair and divide");
    const HWND mended = app.waitForBox(L"Information");
    ASSERT_NE(mended, nullptr);
    EXPECT_NE(boxText(mended).find(L"1 QSO set aside in BAD_rejected.adi"), std::wstring::npos);
    press(mended, L"OK");
    ASSERT_TRUE(waitFor([&] { return ::IsWindowEnabled(app[kStartButtonId]); }));
    EXPECT_EQ(filesIn(dir.path()),
              toolFiles(readFile(dir / L"BAD.adi"), L"BAD.adi", L"-n 1000 --repair"));
    fs::remove(dir / L"BAD_1.adi");
    fs::remove(dir / L"BAD_rejected.adi");

    // With Repair ticked, Start asks nothing, and writes what the tool's --repair writes.
    EXPECT_EQ(app.text(kRepairBoxId), L"&Repair lengths, set broken QSOs aside");
    EXPECT_EQ(::SendMessageW(app[kRepairBoxId], BM_GETCHECK, 0, 0), BST_UNCHECKED);
    ::SendMessageW(app[kRepairBoxId], BM_CLICK, 0, 0);
    ::PostMessageW(app[kStartButtonId], BM_CLICK, 0, 0);
    const HWND repaired = app.waitForBox(L"Information");
    ASSERT_NE(repaired, nullptr);
    EXPECT_NE(boxText(repaired).find(L"No length to mend; 1 QSO set aside in BAD_rejected.adi"),
              std::wstring::npos);
    press(repaired, L"OK");
    ASSERT_TRUE(waitFor([&] { return ::IsWindowEnabled(app[kStartButtonId]); }));
    EXPECT_EQ(filesIn(dir.path()),
              toolFiles(readFile(dir / L"BAD.adi"), L"BAD.adi", L"-n 1000 --repair"));
}

// The options panel: a size limit and groups give the tool's files, and the preview's rows,
// read from its list view, are the files that Divide then writes.
TEST_F(Win32WindowTest, OptionsAndPreview) {
    const std::string log = bandsLog();
    writeFile(dir / L"LOG.adi", log);
    Splintra app(dir.path());
    RECT closed{}, open{};
    ::GetClientRect(app.form(), &closed);
    ::SendMessageW(app[kOptionsButtonId], BM_CLICK, 0, 0);
    ::GetClientRect(app.form(), &open);
    EXPECT_EQ(open.bottom - closed.bottom, 140);
    EXPECT_TRUE(::IsWindowVisible(app[kSizeBoxId]));
    app.setText(kSourceBoxId, (dir / L"LOG.adi").wstring());
    app.setText(kSizeBoxId, L"1");
    ::SendMessageW(app[kSizeUnitBoxId], CB_SETCURSEL, 0, 0);  // KB
    app.setText(kGroupsBoxId, L"band");

    ::PostMessageW(app[kPreviewButtonId], BM_CLICK, 0, 0);
    const HWND preview = app.waitForWindow(kPreviewClassName, L"Preview");
    ASSERT_NE(preview, nullptr);
    const auto rows = rowsOf(::GetDlgItem(preview, kPreviewList));
    EXPECT_NE(textOf(::GetDlgItem(preview, kPreviewText)).find(L"ADIF file would be divided for "),
              std::wstring::npos);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::wstring>{L"LOG.adi"});  // nothing written
    press(preview, L"Divide");
    const HWND summary = app.waitForBox(L"Information");
    ASSERT_NE(summary, nullptr);
    EXPECT_NE(boxText(summary).find(L"  20M: "), std::wstring::npos)
        << fs::path(boxText(summary)).string();
    press(summary, L"OK");
    ASSERT_TRUE(waitFor([&] { return ::IsWindowEnabled(app[kStartButtonId]); }));

    const auto expected = toolFiles(log, L"LOG.adi", L"-n 1000 -C 1KB --by band");
    EXPECT_EQ(filesIn(dir.path()), expected);
    ASSERT_EQ(rows.size() + 1, expected.size());
    for (const auto& row : rows) {
        const std::string bytes = readFile(dir / row[0]);
        EXPECT_EQ(row[2], std::to_wstring(bytes.size()));
        std::size_t records = 0;
        for (std::size_t at = bytes.find("<EOR>"); at != std::string::npos;
             at = bytes.find("<EOR>", at + 1))
            ++records;
        EXPECT_EQ(row[1], std::to_wstring(records));
        EXPECT_EQ(row[3].size(), 8u);  // a QSO_DATE
    }
}

// The For list and the Since box: POTA greys the limits and makes the tool's park files, n-fers
// and hunted n-fers with them; QRZ greys the groups only.
TEST_F(Win32WindowTest, ServicesGiveTheToolsFiles) {
    const std::string log = splintra::test::potaLog();
    writeFile(dir / L"LOG.adi", log);
    Splintra app(dir.path());
    ::SendMessageW(app[kOptionsButtonId], BM_CLICK, 0, 0);
    const auto choose = [&](const wchar_t* service) {
        const LRESULT at = ::SendMessageW(app[kServiceBoxId], CB_FINDSTRINGEXACT, -1,
                                          reinterpret_cast<LPARAM>(service));
        ASSERT_NE(at, CB_ERR) << fs::path(service).string();
        ::SendMessageW(app[kServiceBoxId], CB_SETCURSEL, at, 0);
        ::SendMessageW(app.form(), WM_COMMAND, MAKEWPARAM(kServiceBoxId, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(app[kServiceBoxId]));
    };
    choose(L"QRZ");
    EXPECT_TRUE(::IsWindowEnabled(app[kNumberBoxId]));
    EXPECT_FALSE(::IsWindowEnabled(app[kGroupsBoxId]));
    choose(L"POTA");
    EXPECT_FALSE(::IsWindowEnabled(app[kNumberBoxId]));
    EXPECT_FALSE(::IsWindowEnabled(app[kSizeBoxId]));
    app.setText(kSinceBoxId, L"2024-06-02");
    app.start(dir / L"LOG.adi", L"1000");
    const HWND summary = app.waitForBox(L"Information");
    ASSERT_NE(summary, nullptr);
    EXPECT_NE(boxText(summary).find(L"no park of its own"), std::wstring::npos);
    press(summary, L"OK");
    ASSERT_TRUE(waitFor([&] { return ::IsWindowEnabled(app[kStartButtonId]); }));
    EXPECT_FALSE(::IsWindowEnabled(app[kNumberBoxId]));  // greyed still
    const auto expected = toolFiles(log, L"LOG.adi", L"--for pota --since 2024-06-02");
    EXPECT_GT(expected.size(), 3u);
    EXPECT_EQ(filesIn(dir.path()), expected);
}

// A log handed over on the command line, with letters beyond ASCII, is the source.
TEST_F(Win32WindowTest, PathOnTheCommandLine) {
    const fs::path source = dir / L"Ελλάδα.adi";
    writeFile(source, kHeader + records(3));
    Splintra app(dir.path(), source.wstring());
    EXPECT_EQ(app.text(kSourceBoxId), source.wstring());
    // Start from the keyboard, twice: after the run the focus is back on Start.
    auto keys = [&](std::initializer_list<UINT> list) {
        for (UINT key : list) {
            ::PostMessageW(app[kSourceBoxId], WM_KEYDOWN, key, 1);
            ::PostMessageW(app[kSourceBoxId], WM_KEYUP, key, 0xC0000001);
        }
    };
    keys({VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_RETURN});
    for (int run = 0; run < 2; ++run) {
        const HWND summary = app.waitForBox(L"Information");
        ASSERT_NE(summary, nullptr);
        EXPECT_TRUE(fs::exists(dir / L"Ελλάδα_1.adi"));
        press(summary, L"OK");
        ASSERT_TRUE(waitFor(
            [&] { return ::IsWindowEnabled(app[kStartButtonId]) && !::IsWindow(summary); }));
        if (run == 0) keys({VK_RETURN});
    }
}

}  // namespace
