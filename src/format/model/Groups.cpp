/*
 * Turns the three kinds of group entry into CBOR maps and back. For each kind one schema ties
 * integer keys to members, and encoding and decoding share it, so the two directions use the same
 * keys. Decoding goes through a common helper that insists on the id. The group impulse takes a
 * different route: it lives among the extras of a dynamics entry and is encoded or decoded on
 * demand.
 */
#include "format/model/Groups.h"

#include "format/cbor/Schema.h"

namespace bt6::fmt {
namespace {

using namespace cbor;

constexpr std::uint64_t idKey = 1;
// The dynamics schema must leave this key unbound, since the accessors look for it among the
// extras. Each kind of entry numbers its keys separately: key 5 of a layer is its aux_flag.
constexpr std::uint64_t groupImpulseKey = 5;

const Schema<LayerEntry>& layerSchema()
{
    // Built on the first call and then shared, which is why callers get a reference.
    static const auto schema = Schema<LayerEntry>{}
                                   .always(idKey, &LayerEntry::id, asUnsigned())
                                   .ifPresent(2, &LayerEntry::name, asTextString())
                                   .ifPresent(3, &LayerEntry::slot, asUnsigned())
                                   .ifPresent(4, &LayerEntry::level, asFloat())
                                   .ifPresent(5, &LayerEntry::aux_flag, asBool())
                                   .retired(6);
    return schema;
}

const Schema<ArticulationEntry>& articulationSchema()
{
    static const auto schema = Schema<ArticulationEntry>{}
                                   .always(idKey, &ArticulationEntry::id, asUnsigned())
                                   .ifPresent(2, &ArticulationEntry::name, asTextString())
                                   .ifPresent(3, &ArticulationEntry::aux_uint, asUnsigned())
                                   .ifPresent(4, &ArticulationEntry::aux_real_4, asFloat())
                                   .ifPresent(5, &ArticulationEntry::aux_real_5, asFloat());
    return schema;
}

const Schema<DynamicsEntry>& dynamicsSchema()
{
    static const auto schema = Schema<DynamicsEntry>{}
                                   .always(idKey, &DynamicsEntry::band, asUnsigned())
                                   .ifPresent(2, &DynamicsEntry::lower, asFloat())
                                   .ifPresent(3, &DynamicsEntry::upper, asFloat())
                                   .ifPresent(4, &DynamicsEntry::label, asTextString());
    return schema;
}

template <class Entry>
Result<Entry> decodeEntry(Reader& reader, const Schema<Entry>& schema, const char* missingId)
{
    Entry entry;
    BT6_TRY_VALUE(seen, schema.read(reader, entry));
    // Reading with the schema does not itself fail on an absent id. Without this check the entry
    // would keep the default 0 and pass for group 0.
    if (!seen[idKey])
        return failure(ErrorCode::ModelInvalid, missingId);
    return entry;
}

} // namespace

std::optional<double> DynamicsEntry::groupImpulse() const
{
    return decodeExtra(extras, groupImpulseKey, asFloat());
}

void DynamicsEntry::setGroupImpulse(double impulse)
{
    setExtra(extras, groupImpulseKey, encodeFloat(impulse));
}

Bytes encodeLayerEntry(const LayerEntry& layer)
{
    return layerSchema().encode(layer);
}

Bytes encodeArticulationEntry(const ArticulationEntry& articulation)
{
    return articulationSchema().encode(articulation);
}

Bytes encodeDynamicsEntry(const DynamicsEntry& dynamics)
{
    return dynamicsSchema().encode(dynamics);
}

Result<LayerEntry> decodeLayerEntry(Reader& reader)
{
    return decodeEntry(reader, layerSchema(), "layer entry missing id (key 1)");
}

Result<ArticulationEntry> decodeArticulationEntry(Reader& reader)
{
    return decodeEntry(reader, articulationSchema(), "articulation entry missing id (key 1)");
}

Result<DynamicsEntry> decodeDynamicsEntry(Reader& reader)
{
    return decodeEntry(reader, dynamicsSchema(), "dynamics entry missing band (key 1)");
}

} // namespace bt6::fmt
