#pragma once

#include "format/audio/PayloadBlob.h"
#include "format/audio/PayloadHead.h"
#include "format/model/Qub6Model.h"
#include "sources/build/WavData.h"

namespace bt6::fmt {

/// How much of a sample loads with its set, unless the set says otherwise.
inline constexpr std::uint32_t standardHeadMs = 250;

struct SampleStorage {
    Codec codec = Codec::Flac;                            ///< float audio is stored raw in any case
    std::optional<std::uint32_t> headMs = standardHeadMs; ///< none keeps the sample in one payload
    bool withPayloads = true;
};

/// A sample set in the making: what `writeQub6` and `MemorySampleSource` take.
struct SetDraft {
    Qub6Model model;
    std::vector<PayloadBlob> blobs;

    /// Appends a sample under the next uid, with its payloads and its peak row. `entry` brings its name and place;
    /// its peak is measured unless it brings that too.
    Result<Unit> addSample(SmplEntry entry, const lib::WavData& audio, const SampleStorage& storage = {});

    /// Defines bands 1 to n between `evenBoundaries`, each with its centre as its impulse.
    void defineEvenBands(int bandCount);

    /// After the last sample. The thumbnail shows the loudest one.
    void summarise();
};

/// The scale on which the boundaries between dynamics bands are whole numbers.
inline constexpr int dynamicsScale = 127;

/// The boundaries that cut that scale into equal bands.
std::vector<int> evenBoundaries(int bandCount);

/// Makes the entry describe this audio as one whole payload under its `audi_uid`, and returns that payload.
Result<PayloadBlob> storeWholeAndRaw(SmplEntry& entry, const lib::WavData& audio);

} // namespace bt6::fmt
