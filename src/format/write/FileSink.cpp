/*
 * Runs a producer against a sink backed by one file, then closes the file and deletes it if either
 * step failed. The sink can start without a handle and open its path on the first append.
 */
#include "format/write/FileSink.h"

#include "format/Failure.h"

namespace bt6::fmt {
namespace {

class FileSink final : public Qub6Sink {
public:
    FileSink(const std::string& filePath, fs::FileHandle openFile) : path(filePath), file(std::move(openFile)) {}

    Result<Unit> append(ByteSpan bytes) override
    {
        if (!file)
            file = fs::openForWrite(path);
        if (!file)
            return failure(ErrorCode::WriteIo, "cannot open '", path, "' for writing");
        return outcome(fs::writeAll(file.get(), bytes, path));
    }

    Result<Unit> writeHead(ByteSpan bytes) override
    {
        // Without a file there is nothing to rewind: append opens one, which already stands at its
        // start.
        if (file && std::fseek(file.get(), 0, SEEK_SET) != 0) {
            fs::recordLastError(path);
            return outcome(false);
        }
        return append(bytes);
    }

    bool isOpen() const { return file != nullptr; }
    Result<Unit> close() { return outcome(fs::closeFile(std::move(file), path)); }

private:
    Result<Unit> outcome(bool written) const
    {
        if (!written)
            return failure(ErrorCode::WriteIo, "short write to '", path, "'");
        return Unit{};
    }

    const std::string& path;
    fs::FileHandle file;
};

} // namespace

Result<Unit> writeThroughSink(const std::string& path, fs::FileHandle file, const Producer& produce)
{
    FileSink sink{path, std::move(file)};
    const auto produced = produce(sink);
    // No file was ever opened, so there is nothing to close or delete and the producer's own
    // result stands.
    if (!sink.isOpen())
        return produced;
    const auto closed = sink.close();
    if (!produced || !closed)
        fs::removeFile(path);
    // When both failed, the producer's error is the one reported.
    return produced ? closed : produced;
}

} // namespace bt6::fmt
