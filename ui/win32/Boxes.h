#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Division.h"
#include "WindowView.h"

/// The Win32 window's modal boxes and its calls out to the shell. Texts and paths are UTF-8.
namespace boxes {

/// The "Error" box: the error icon and one OK button, which Enter and Esc press.
void error(HWND owner, const std::string& text);
/// The application's error report: its title as caption, the error icon, `detail` below the
/// text.
void errorReport(HWND owner, const std::string& text, const std::string& detail);
/// The summary: OK (the default) and Open folder; with `olderFiles`, a window that lists them,
/// one a row, and can be resized, with Remove older files too.
splintra::window::SummaryChoice summary(HWND owner, const std::string& text,
                                        const std::string& caption,
                                        const std::vector<std::string>& olderFiles);
/// "About Splintra..."
void about(HWND owner);
/// The system's file-open dialog over the source filters, the first selected, opening on
/// `fileName`; true with `fileName` set when a name was accepted.
bool openSource(HWND owner, std::wstring& fileName);
/// The system's folder dialog; true with `folder` set when one was chosen.
bool chooseFolder(HWND owner, std::wstring& folder);
/// The preview: a list of the planned files, `text` below it, Divide (the default) and Close;
/// true for Divide.
bool preview(HWND owner, const std::vector<splintra::FileReport>& files, const std::string& text);
/// A check's findings: a row each, `summary` below them, Close (the default) and Copy all; a
/// double-click on a row copies its report.
void findings(HWND owner, const std::vector<splintra::window::FindingRow>& rows,
              const std::string& summary);
/// `question` with Yes, Repair and divide, and No (the default).
splintra::window::DivideChoice askDivideAnyway(HWND owner, const std::string& question);
/// Explorer on `folder`, with `file` selected.
void showInExplorer(const std::string& folder, const std::string& file);

}  // namespace boxes
