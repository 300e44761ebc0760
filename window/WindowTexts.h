#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace splintra::window {

/// The program's name: the application title and the caption of its error reports.
inline constexpr const char* kApplicationTitle = "Splintra";
/// The main window's caption.
inline constexpr const char* kWindowCaption = "  Splintra";
/// The caption of the box for an expected condition ("No source file set!").
inline constexpr const char* kErrorCaption = "Error";
inline constexpr const char* kAboutCaption = "About Splintra...";

/// One entry of the source file dialog's filter list.
struct FileFilter {
    const char* label;    ///< what the list shows
    const char* pattern;  ///< the files it shows
};

/// "ADIF files (*.ADI)", then "All files"; the first is selected when the dialog opens.
const std::vector<FileFilter>& sourceFileFilters();

/// The about box's four lines.
std::string aboutText();

/// The question Start asks once Check has found `errors` errors in the log.
std::string divideAnywayText(std::int64_t errors);

/// The source path as typed, with a leading "~/" standing for the home folder.
std::string expandHome(const std::string& typed);

}  // namespace splintra::window
