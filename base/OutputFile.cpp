#include "OutputFile.h"

#include <algorithm>
#include <cstring>

#include "Errors.h"

namespace splintra {

OutputFile::OutputFile(std::string path, unsigned permissions, std::size_t bufferSize)
    : path_(std::move(path)),
      buffer_(new char[std::max<std::size_t>(bufferSize, 1)]),
      capacity_(std::max<std::size_t>(bufferSize, 1)) {
    if (const int code = openTemporary(permissions & 0666))
        throw Error(Error::Kind::Io, path_, code);
}

OutputFile::~OutputFile() {
    removeTemporary();
}

void OutputFile::fail(int code) {
    removeTemporary();
    throw Error(Error::Kind::Io, path_, code);
}

void OutputFile::flush(std::string_view after) {
    const std::size_t used = used_;
    used_ = 0;
    if (const int code = writeAll(std::string_view(buffer_.get(), used), after)) fail(code);
}

void OutputFile::write(std::string_view bytes) {
    // Large pieces go straight to the file, in one call with what is buffered (a header, as a
    // rule): copying them into the buffer first costs more than the system call it saves.
    if (bytes.size() >= std::min(capacity_, kDirectWriteSize)) {
        flush(bytes);
        return;
    }
    if (used_ + bytes.size() > capacity_) flush();
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void OutputFile::commit() {
    flush();
    if (const int code = closeAndName()) fail(code);
}

}  // namespace splintra
