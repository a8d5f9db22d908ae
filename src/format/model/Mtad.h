#pragma once

#include "core/bytes/Crypto.h"
#include "format/container/Chunk.h"
#include "format/container/Superblock.h"
#include "format/model/Groups.h"

namespace bt6::fmt {

/// The most that the encoded record may take, for its chunk to end within the head range.
constexpr std::uint64_t maxMtadBytes = headRangeBytes - superblockBytes - chunkFramingBytes;

/// Extension keys of `Mtad::extras`.
constexpr std::uint64_t publisherCertificateKey = 15;
constexpr std::uint64_t communityRecordKey = 27;

/// Which legacy file a converted set came from.
struct MtadLegacy {
    Bytes format_tag{}; ///< Such as "Qub_v3.5".
    std::optional<Digest128> orig_file_hash{};
    MetaEntries extras{};

    bool operator==(const MtadLegacy&) const = default;
};

struct ImportParams {
    std::optional<std::uint64_t> param{}; ///< The head length in milliseconds that the legacy import split at.
    MetaEntries extras{};

    bool operator==(const ImportParams&) const = default;
};

/// The metadata record of a set: the MTAD chunk. The container gives the `aux_` members no meaning.
struct Mtad {
    std::uint64_t spec_version = 1;
    std::optional<std::uint64_t> aux_uint;
    std::optional<std::string> creator; ///< The tool that wrote the set.
    std::optional<std::string> name;
    std::optional<std::string> drum_type; ///< A word of `lib::drumTypeName`.
    std::optional<std::string> aux_text_6;
    std::optional<std::string> aux_text_7;
    std::vector<std::string> aux_texts;
    std::vector<LayerEntry> layers;
    std::vector<ArticulationEntry> articulations;
    std::vector<DynamicsEntry> dynamics;
    std::optional<MtadLegacy> legacy;
    std::optional<bool> aux_flag;
    std::uint64_t next_uid = 1;   ///< Above every uid in the set. Uids are never reused.
    std::uint64_t head_bytes = 0; ///< File offset of the first audio chunk. The writer sets it.
    std::optional<ImportParams> import_params;
    std::uint64_t hash_scheme = 0; ///< 0, unkeyed BLAKE2b-128, is the only scheme.
    MetaEntries extras;

    bool operator==(const Mtad&) const = default;
};

Bytes encodeMtad(const Mtad& mtad);
Result<Mtad> decodeMtad(ByteSpan payload);

} // namespace bt6::fmt
