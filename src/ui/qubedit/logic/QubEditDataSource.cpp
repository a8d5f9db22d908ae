/*
 * Serves one peak row at a time from the model behind a source and counts what was read. File and
 * converted sources share the same bounds-checked row lookup, so they differ in where the model
 * comes from, not in how rows are cut. The returned span points into the model's own peak bytes
 * and copies nothing.
 */
#include "ui/qubedit/logic/QubEditDataSource.h"

namespace bt6::ui::qubedit::logic {

std::span<const std::uint8_t> QubEditDataSource::rowOf(std::uint32_t index) const
{
    const fmt::Qub6Model& set = model();
    const std::size_t rowBytes = set.peakRowBytes();
    // With rows of 8 bytes, index 2 needs 24 bytes; a table of 20 gives an empty row and leaves
    // the counters alone.
    if (rowBytes == 0 || set.peaks.size() < rowBytes * (static_cast<std::size_t>(index) + 1))
        return {};
    stats.peakBytesRead += rowBytes;
    ++stats.peakRowsRead;
    return std::span<const std::uint8_t>{set.peaks}.subspan(rowBytes * index, rowBytes);
}

fmt::Result<std::unique_ptr<FileDataSource>> FileDataSource::open(const std::string& path, OpenStatus& status,
                                                                  const fmt::Qub6ReaderPolicy& policy)
{
    auto opened = fmt::Qub6File::open(path, policy);
    if (!opened) {
        status = {3, opened.error().message};
        return std::move(opened).error();
    }
    return std::unique_ptr<FileDataSource>(new FileDataSource(std::move(*opened), path));
}

FileDataSource::FileDataSource(fmt::Qub6File opened, std::string path)
    : file(std::move(opened)), filePath(std::move(path))
{
    stats.sampleCount = file.model().samples.size();
}

std::uint32_t FileDataSource::publisherKind() const
{
    return static_cast<std::uint32_t>(file.provenance().kind);
}

LegacyModelDataSource::LegacyModelDataSource(std::shared_ptr<const fmt::Qub6Model> model, std::string path)
    : converted(std::move(model)), legacyPath(std::move(path))
{
    stats.sampleCount = converted ? converted->samples.size() : 0;
}

} // namespace bt6::ui::qubedit::logic
