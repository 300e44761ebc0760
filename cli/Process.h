#pragma once

#include <string>
#include <vector>

/// Makes the process safe to run before anything else happens: on POSIX, /dev/null takes any of
/// the standard descriptors 0 to 2 that is closed, so that no file the run opens becomes one,
/// and SIGXFSZ is ignored, so that a file size limit fails a write (EFBIG) instead of killing
/// the process without a word.
void prepareProcess();

/// The command line's arguments in UTF-8, the program's name first.
std::vector<std::string> commandLineArguments(int argc, char** argv);
