#pragma once

#include "ara/model/ObjectId.h"
#include "ara/model/SourceAccess.h"
#include "midi/time/HostTimeMap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// The host's document as the plug-in sees it. The objects are made, changed and destroyed only through the document
/// controller (`DocumentControllerBase`), which holds its edit lock while it does; everyone else reads them.
namespace bt6::ara {

/// A point of the host's tempo line, as the time map reads it.
using midi::TempoEntry;

struct BarSignature {
    std::int32_t numerator = 4;
    std::int32_t denominator = 4;
    double quarterPosition = 0;

    bool operator==(const BarSignature&) const = default;
};

struct AudioSource;
struct AudioModification;
struct RegionSequence;

/// A timeline of tempo and bars that sequences play against.
struct MusicalContext {
    ObjectId id = newObjectId();
    HostRef hostRef = 0;
    /// What the host's content readers offer; absent when it offers none of that kind.
    std::optional<std::vector<TempoEntry>> tempoEntries;
    std::optional<std::vector<BarSignature>> barSignatures;
};

/// A placement of part of a modification on a sequence. Times in seconds.
struct PlaybackRegion {
    ObjectId id = newObjectId();
    HostRef hostRef = 0;
    AudioModification* modification = nullptr;
    RegionSequence* sequence = nullptr;
    double startInPlaybackSeconds = 0;
    double durationInPlaybackSeconds = 0;
    double startInModificationSeconds = 0;
    double durationInModificationSeconds = 0;

    AudioSource* source() const noexcept;
};

/// A track.
struct RegionSequence {
    ObjectId id = newObjectId();
    HostRef hostRef = 0;
    std::string name;
    std::int32_t orderIndex = 0;
    MusicalContext* context = nullptr;
    std::vector<PlaybackRegion*> regions;
};

/// One edit of a source, which regions play.
struct AudioModification {
    ObjectId id = newObjectId();
    HostRef hostRef = 0;
    std::string persistentId;
    AudioSource* source = nullptr;
    bool deactivated = false;
    std::vector<std::unique_ptr<PlaybackRegion>> regions;
};

/// A recording that the host holds and reads for us.
struct AudioSource {
    ObjectId id = newObjectId();
    HostRef hostRef = 0;
    std::string persistentId;
    double sampleRate = 0;
    std::int64_t sampleCount = 0;
    int channelCount = 1;
    bool sampleAccessEnabled = false;
    bool deactivated = false;
    std::vector<std::unique_ptr<AudioModification>> modifications;
    /// What readers on other threads hold of the source; it outlives the source and then refuses every read.
    std::shared_ptr<SourceAccess> access;
};

/// Sources, sequences and contexts, each in the host's order.
struct Document {
    std::vector<std::unique_ptr<AudioSource>> sources;
    std::vector<std::unique_ptr<RegionSequence>> sequences;
    std::vector<std::unique_ptr<MusicalContext>> contexts;

    const AudioSource* findSource(ObjectId id) const noexcept;
    const RegionSequence* findSequence(ObjectId id) const noexcept;
};

} // namespace bt6::ara
