#pragma once

#include "ara/archive/DocumentArchive.h"
#include "ara/book/TrackBook.h"
#include "ara/controller/InstanceRegistry.h"
#include "ara/controller/TrackStores.h"
#include "ara/document/DocumentControllerBase.h"

#include <array>
#include <optional>

namespace bt6::ara {

/// Writes the document's archive when the host stores it: the whole document, with every track's state and the
/// kept tracks that still belong to it, or the records of the clips that a partial store names. It counts what it
/// wrote for the diagnostics.
///
/// Document thread.
class ArchiveWriter {
public:
    /// What the partial store counts: a word zeroed before each store, then its counters.
    struct FilterNotice {
        std::uint64_t scratch = 0;
        std::uint32_t partialStores = 0;
        std::uint32_t audioSourcesRequested = 0;
        std::uint32_t audioModificationsRequested = 0;
        std::uint32_t clipIdsStored = 0;
        std::uint32_t recordsStored = 0;
    };

    /// How many kept tracks the last whole store that carried any carried, how many were unclaimed then, and whether
    /// that ever happened.
    struct KeptTrackNote {
        std::uint32_t carried = 0;
        std::uint32_t unclaimed = 0;
        bool flagged = false;
    };

    /// A record of counts for the diagnostics, which copy it out while its count (the third value) is positive.
    struct DiagnosticRecord {
        std::array<std::int32_t, 10> values{};
        std::int64_t wide = 0;
    };

    ArchiveWriter(const Document& document, const InstanceRegistry& registry, const TrackBook& book,
                  const TrackStores& stores) noexcept
        : document(document), registry(registry), book(book), stores(stores)
    {}

    /// The archive for a store with `filter`: a partial one when the filter leaves the document's data out.
    fmt::Bytes write(const StoreObjectsFilter* filter);
    /// The archive of a partial store, counted in `filterNotice`.
    fmt::Bytes objectsArchive(const StoreObjectsFilter& filter, FilterNotice& filterNotice);

    const FilterNotice& filterNotice() const noexcept { return notice; }
    const KeptTrackNote& keptTrackNote() const noexcept { return keptNote; }
    /// The note once after each store that flagged it.
    std::optional<KeptTrackNote> takeKeptTrackNote() noexcept;
    /// The partial stores' record and the whole stores' record, then two that nothing fills.
    std::array<DiagnosticRecord, 4>& diagnosticRecords() noexcept { return diagnostics; }

private:
    struct Statistics {
        std::uint64_t partialBytes = 0;
        std::uint32_t firstField = 0;
        std::uint32_t secondField = 0;
        std::uint32_t wholeStores = 0;
        std::uint32_t audioSourcesNamed = 0;
        std::uint32_t audioModificationsNamed = 0;
        std::uint32_t tracksWritten = 0;
        std::uint64_t bytesWritten = 0;
    };

    fmt::Bytes wholeDocumentArchive(const StoreObjectsFilter* filter);

    const Document& document;
    const InstanceRegistry& registry;
    const TrackBook& book;
    const TrackStores& stores;
    FilterNotice notice;
    Statistics statistics;
    KeptTrackNote keptNote;
    std::array<DiagnosticRecord, 4> diagnostics{};
};

} // namespace bt6::ara
