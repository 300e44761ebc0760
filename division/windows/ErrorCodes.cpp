// Error texts for Windows error codes.

#include "Errors.h"
#include "Paths.h"
#include "WideNames.h"

namespace splintra {

// The same value InputFile::open throws with when the path opens as something other than a disk
// file.
const int Error::kNotRegularFileCode = ERROR_INVALID_PARAMETER;

std::string Error::ioErrorText(int code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
            return "File not found";
        case ERROR_PATH_NOT_FOUND:
            return "Invalid filename";
        case ERROR_TOO_MANY_OPEN_FILES:
            return "Too many open files";
        case ERROR_ACCESS_DENIED:
            return "File access denied";
        default:
            return "I/O error " + std::to_string(code);
    }
}

std::string Error::systemErrorText(int code) {
    wchar_t* text = nullptr;
    // The system allocates the buffer and stores its address in text, hence the cast of a pointer
    // to a pointer; LocalFree has to release it after the copy. Without IGNORE_INSERTS, a message
    // holding %1 would need arguments.
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring words = n > 0 ? std::wstring(text, n) : std::wstring();
    if (text != nullptr) ::LocalFree(text);
    // System texts tend to end in a full stop and a line break: "Access is denied.\r\n" becomes
    // "Access is denied".
    while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' ||
                              words.back() == L' ' || words.back() == L'.'))
        words.pop_back();
    return words.empty() ? "Error " + std::to_string(code) : narrow(words);
}

std::string Error::detail() const {
    if (kind_ == Kind::SourceChanged || kind_ == Kind::DanglingLink) return {};
    const DWORD attributes = ::GetFileAttributesW(widen(path_).c_str());
    // The failure value has every bit set, the directory bit too, so it must be ruled out first.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return path_ + " is a folder.";
    return path_ + ": " + reason();
}

}  // namespace splintra
