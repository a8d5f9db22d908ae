/*
 * Encodes and decodes the set's metadata record through one schema that ties integer keys to
 * members. The group lists reuse the codecs of the group entries, and the two small nested records
 * have schemas of their own. Decoding reads the map, finishes the reader, and then checks that the
 * mandatory keys were present.
 */
#include "format/model/Mtad.h"

#include "format/cbor/Schema.h"

namespace bt6::fmt {
namespace {

using namespace cbor;

constexpr std::uint64_t specVersionKey = 1;
constexpr std::uint64_t nextUidKey = 23;
constexpr std::uint64_t headBytesKey = 24;

ValueCodec<MtadLegacy> asLegacy()
{
    return Schema<MtadLegacy>{}
        .unlessEmpty(1, &MtadLegacy::format_tag, asByteString())
        .ifPresent(2, &MtadLegacy::orig_file_hash, asFixedBytes<sizeof(Digest128)>("legacy orig_file_hash"))
        .codec();
}

ValueCodec<ImportParams> asImportParams()
{
    return Schema<ImportParams>{}.ifPresent(1, &ImportParams::param, asUnsigned()).codec();
}

const Schema<Mtad>& mtadSchema()
{
    // The hash scheme is left out while it is 0, so an absent key stands for the only supported
    // scheme. Keys 15 and 27, which the header names as extension keys, must stay unbound here to
    // be kept among the extras.
    static const auto schema =
        Schema<Mtad>{}
            .always(specVersionKey, &Mtad::spec_version, asUnsigned())
            .ifPresent(2, &Mtad::aux_uint, asUnsigned())
            .ifPresent(3, &Mtad::creator, asTextString())
            .ifPresent(4, &Mtad::name, asTextString())
            .ifPresent(5, &Mtad::drum_type, asTextString())
            .ifPresent(6, &Mtad::aux_text_6, asTextString())
            .ifPresent(7, &Mtad::aux_text_7, asTextString())
            .unlessEmpty(8, &Mtad::aux_texts, arrayOf(asTextString()))
            .unlessEmpty(9, &Mtad::layers, arrayOf<LayerEntry>({decodeLayerEntry, encodeLayerEntry}))
            .unlessEmpty(10, &Mtad::articulations,
                         arrayOf<ArticulationEntry>({decodeArticulationEntry, encodeArticulationEntry}))
            .unlessEmpty(11, &Mtad::dynamics, arrayOf<DynamicsEntry>({decodeDynamicsEntry, encodeDynamicsEntry}))
            .ifPresent(20, &Mtad::legacy, asLegacy())
            .ifPresent(21, &Mtad::aux_flag, asBool())
            .always(nextUidKey, &Mtad::next_uid, asUnsigned())
            .always(headBytesKey, &Mtad::head_bytes, asUnsigned())
            .ifPresent(25, &Mtad::import_params, asImportParams())
            .unlessEmpty(26, &Mtad::hash_scheme, asUnsigned());
    return schema;
}

} // namespace

Bytes encodeMtad(const Mtad& mtad)
{
    return mtadSchema().encode(mtad);
}

Result<Mtad> decodeMtad(ByteSpan payload)
{
    Reader reader{payload};
    Mtad mtad;
    BT6_TRY_VALUE(seen, mtadSchema().read(reader, mtad));
    BT6_TRY(reader.finish());
    // Absence has to be detected through the seen keys, because the defaults look like real
    // values: a record without next_uid would read as 1.
    if (!seen[specVersionKey] || !seen[nextUidKey] || !seen[headBytesKey])
        return failure(ErrorCode::ModelInvalid,
                       "MTAD missing a required key (1 spec_version, 23 next_uid, 24 head_bytes)");
    return mtad;
}

} // namespace bt6::fmt
