/*
 * Repeats positioned reads until a buffer is full, since one call may deliver fewer bytes than
 * asked.
 */
#include "format/container/FileRange.h"

#include "format/Failure.h"

namespace bt6::fmt {

Result<bool> preadAll(const fs::ReadDescriptor& file, std::span<std::uint8_t> buffer, std::uint64_t offset)
{
    // After 300 of 1000 bytes, the next pass asks for the other 700 at offset + 300. An empty
    // buffer succeeds without a read.
    for (std::size_t done = 0; done < buffer.size();) {
        const std::int64_t count = file.preadFd(buffer.subspan(done), offset + done);
        if (count < 0)
            return failure(ErrorCode::ReadIo, "OS read failure");
        if (count == 0)
            return false;
        done += static_cast<std::size_t>(count);
    }
    return true;
}

Result<Bytes> readRange(const fs::ReadDescriptor& file, std::uint64_t offset, std::uint64_t length,
                        std::string_view messageOnFailure)
{
    Bytes bytes(length);
    if (!file.preadAll(bytes, offset))
        return failure(ErrorCode::ReadIo, messageOnFailure);
    return bytes;
}

} // namespace bt6::fmt
