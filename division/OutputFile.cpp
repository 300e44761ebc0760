/*
 * Collects output in a buffer and passes it to the platform calls, which return an error code or
 * zero; fail() removes the temporary file before it throws.
 */
#include "OutputFile.h"

#include <algorithm>
#include <cstring>

#include "Errors.h"

namespace splintra {

OutputFile::OutputFile(std::string path, unsigned permissions, std::size_t bufferSize)
    : path_(std::move(path)),
      buffer_(new char[std::max<std::size_t>(bufferSize, 1)]),
      capacity_(std::max<std::size_t>(bufferSize, 1)) {
    // Only read and write bits pass, so 0755 becomes 0644. A throw here skips the destructor, as
    // the object was never completed.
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

void OutputFile::flush() {
    const std::size_t used = used_;
    used_ = 0;
    if (const int code = writeAll(buffer_.get(), used)) fail(code);
}

void OutputFile::write(std::string_view bytes) {
    // Large pieces go straight to the file: copying them into the buffer first costs more than
    // the system call it saves.
    const bool large = bytes.size() >= std::min(capacity_, kDirectWriteSize);
    // The buffer goes out first to keep the bytes in order; a piece that is not large is below
    // capacity_, so it fits afterwards.
    if (large || used_ + bytes.size() > capacity_) flush();
    if (large) {
        if (const int code = writeAll(bytes.data(), bytes.size())) fail(code);
    } else {
        std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
    }
}

void OutputFile::commit() {
    flush();
    if (const int code = closeAndName()) fail(code);
}

}  // namespace splintra
