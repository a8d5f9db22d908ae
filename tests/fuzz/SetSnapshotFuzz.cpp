// The set editor's unsaved-work snapshots: a set file is opened as the editor opens it, and its snapshot is written
// as the editor's worker writes it, copying the source's chunks. Mode 1 gives the superblock a right checksum first,
// so that what follows it is tried; mode 2 reads the input as a snapshot's file name. A snapshot that is written
// must open again in the editor.

#include "core/bytes/ByteCursor.h"
#include "core/bytes/Crc32c.h"
#include "format/Qub6File.h"
#include "fuzz/FuzzInput.h"
#include "ui/qubedit/logic/UnsavedSnapshots.h"

#include <filesystem>

using namespace bt6;
using namespace bt6::ui::qubedit::logic;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const auto mode = fuzz::takeMode(input);
    if (mode % 3 == 2) {
        const std::string name(reinterpret_cast<const char*>(input.data()), input.size());
        if (const auto number = snapshotSequence(name))
            fuzz::expect(snapshotSequence(snapshotFileName(std::string(16, 'a'), number)) == number,
                         "a snapshot's number names its file");
        return 0;
    }
    fmt::Bytes bytes(input.begin(), input.end());
    if (mode % 3 == 1 && bytes.size() >= 64)
        fmt::writeLE<std::uint32_t>(bytes.data() + 60, fmt::crc32c::of(fmt::ByteSpan(bytes).first(60)));
    const std::string source = fuzz::fileOf(bytes, "source.qub");

    QubEditViewModel view;
    if (!view.openFile(source, standardReadLimits()))
        return 0;
    auto job = makeSnapshotJob(view);
    if (!job)
        return 0;
    const std::string destination = test::scratchPath("Unsaved/snapshot.qub");
    std::filesystem::create_directories(std::filesystem::path(destination).parent_path());
    std::filesystem::remove(destination);
    job.value().destination = destination;
    const auto written = writeSnapshot(std::move(job.value()));
    if (!written) {
        fuzz::expect(!std::filesystem::exists(destination), "a refused snapshot leaves nothing behind");
        return 0;
    }
    fuzz::expect(static_cast<bool>(fmt::Qub6File::open(written.value())), "a written snapshot opens");
    QubEditViewModel reopened;
    fuzz::expect(reopened.openFile(written.value(), standardReadLimits()), "a written snapshot opens in the editor");
    return 0;
}
