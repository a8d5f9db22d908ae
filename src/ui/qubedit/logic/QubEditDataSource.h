#pragma once

#include "format/Qub6File.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

// The opened sample set behind the editor, kept open while the editor works on it. Message thread.
namespace bt6::ui::qubedit::logic {

struct SourceReadStats {
    std::uint64_t sampleCount = 0;
    std::uint64_t peakBytesRead = 0;
    std::uint64_t peakRowsRead = 0;
};

/// The status that an open reports into: 3 and the reader's message when the file was refused.
struct OpenStatus {
    std::int32_t code = 0;
    std::string message;
};

class QubEditDataSource {
public:
    virtual ~QubEditDataSource() = default;

    /// Valid while the source lives.
    virtual const fmt::Qub6Model& model() const = 0;
    /// The peak row of one sample, or empty.
    virtual std::span<const std::uint8_t> peakRow(std::uint32_t index) const = 0;
    virtual std::uint32_t publisherKind() const = 0;
    virtual const std::string& path() const = 0;
    virtual const SourceReadStats& readStats() const = 0;

protected:
    std::span<const std::uint8_t> rowOf(std::uint32_t index) const;
    mutable SourceReadStats stats;
};

/// An opened version-6 file.
class FileDataSource final : public QubEditDataSource {
public:
    /// The reader's error unchanged; it also goes into `status` with code 3.
    static fmt::Result<std::unique_ptr<FileDataSource>> open(const std::string& path, OpenStatus& status,
                                                             const fmt::Qub6ReaderPolicy& policy);

    const fmt::Qub6Model& model() const override { return file.model(); }
    std::span<const std::uint8_t> peakRow(std::uint32_t index) const override { return rowOf(index); }
    std::uint32_t publisherKind() const override;
    const std::string& path() const override { return filePath; }
    const SourceReadStats& readStats() const override { return stats; }

    const fmt::Qub6File& opened() const { return file; }

private:
    FileDataSource(fmt::Qub6File opened, std::string path);

    fmt::Qub6File file;
    std::string filePath;
};

/// A legacy set that the importer has already converted.
class LegacyModelDataSource final : public QubEditDataSource {
public:
    LegacyModelDataSource(std::shared_ptr<const fmt::Qub6Model> converted, std::string path);

    const fmt::Qub6Model& model() const override { return *converted; }
    std::span<const std::uint8_t> peakRow(std::uint32_t index) const override { return rowOf(index); }
    /// Always a user set.
    std::uint32_t publisherKind() const override { return 3; }
    const std::string& path() const override { return legacyPath; }
    const SourceReadStats& readStats() const override { return stats; }

    const std::shared_ptr<const fmt::Qub6Model>& shared() const { return converted; }

private:
    std::shared_ptr<const fmt::Qub6Model> converted;
    std::string legacyPath;
};

} // namespace bt6::ui::qubedit::logic
