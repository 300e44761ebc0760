// Windows error codes in neutral terms.

#include "ErrorCodes.h"

#include "Errors.h"
#include "WideNames.h"

namespace splintra {

namespace {

// What each error code means; any other is FailureKind::Other.
constexpr KnownFailure kKnown[] = {
    {ERROR_FILE_NOT_FOUND, FailureKind::NotFound},
    {ERROR_PATH_NOT_FOUND, FailureKind::BadName},
    {ERROR_TOO_MANY_OPEN_FILES, FailureKind::TooManyOpenFiles},
    {ERROR_ACCESS_DENIED, FailureKind::AccessDenied},
};

}  // namespace

const int Error::kNotRegularFileCode = ERROR_INVALID_PARAMETER;

std::span<const KnownFailure> knownFailures() {
    return kKnown;
}

// Windows says "access denied" for a folder opened as a file: the path itself tells.
bool failureIsFolder(int, const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string systemWordsFor(int code) {
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring words = n > 0 ? std::wstring(text, n) : std::wstring();
    if (text != nullptr) ::LocalFree(text);
    while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' ||
                              words.back() == L' ' || words.back() == L'.'))
        words.pop_back();
    return words.empty() ? "Error " + std::to_string(code) : narrow(words);
}

}  // namespace splintra
