/*
 * Supplies the window's fixed texts and expands a typed home path.
 */
#include "WindowTexts.h"

#include "HomeFolder.h"
#include "Version.h"

namespace splintra::window {

const std::vector<FileFilter>& sourceFileFilters() {
    static const std::vector<FileFilter> filters = {{"ADIF files (*.ADI)", "*.ADI"},
                                                    {"All files", "*"}};
    return filters;
}

std::string aboutText() {
    return std::string("Splintra ") + kVersion +
           "\n"
           "Divides an ADIF log into files of at most N QSO records.\n"
           "Every file starts with the log's header.\n" +
           kComment;
}

std::string expandHome(const std::string& typed) {
    // Only a leading "~/" counts; "~" alone is returned as typed.
    if (typed.rfind("~/", 0) != 0) return typed;
    // Keeps the slash, as homeFolder() ends without one: "~/log.adi" with home "/home/u" gives
    // "/home/u/log.adi".
    return homeFolder() + typed.substr(1);
}

std::string divideAnywayText(std::int64_t errors) {
    return "This log has " + std::to_string(errors) +
           " errors that log services may refuse. Divide it anyway?";
}

}  // namespace splintra::window
