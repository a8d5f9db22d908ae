/*
 * Encodes the sample table as one CBOR array with an entry for each sample, and decodes it back. A
 * single schema ties the integer keys to the members for both directions. Decoding demands only
 * the sample's own uid and the uid of its audio chunk; the other members may be absent. Room
 * partners bypass the schema and are packed and unpacked on demand among the extras.
 */
#include "format/model/SmplEntry.h"

#include "format/cbor/Schema.h"

namespace bt6::fmt {
namespace {

using namespace cbor;

constexpr std::uint64_t uidKey = 1;
constexpr std::uint64_t audiUidKey = 19;

const Schema<SmplEntry>& sampleSchema()
{
    // Key 26 must stay unbound, because the room partners are looked up under it among the extras.
    // Keys 7 and 16 are marked as retired, so they are not free for new members.
    static const auto schema =
        Schema<SmplEntry>{}
            .always(uidKey, &SmplEntry::uid, asUnsigned())
            .ifPresent(2, &SmplEntry::name, asTextString())
            .ifPresent(3, &SmplEntry::layer_id, asUnsigned())
            .ifPresent(4, &SmplEntry::articulation_id, asUnsigned())
            .ifPresent(5, &SmplEntry::dynamics_band, asUnsigned())
            .ifPresent(6, &SmplEntry::unsigned6, asUnsigned())
            .retired(7)
            .ifPresent(8, &SmplEntry::rate, asUnsigned())
            .ifPresent(9, &SmplEntry::bits, asUnsigned())
            .ifPresent(10, &SmplEntry::channels, asUnsigned())
            .ifPresent(11, &SmplEntry::frames, asUnsigned())
            .ifPresent(12, &SmplEntry::peak, asFloat())
            .ifPresent(13, &SmplEntry::float13, asFloat())
            .ifPresent(14, &SmplEntry::float14, asFloat())
            .ifPresent(15, &SmplEntry::float15, asFloat())
            .retired(16)
            .ifPresent(17, &SmplEntry::muted, asBool())
            .ifPresent(18, &SmplEntry::soloed, asBool())
            .always(audiUidKey, &SmplEntry::audi_uid, asUnsigned())
            .ifPresent(20, &SmplEntry::plain_hash, asFixedBytes<sizeof(Digest128)>("SMPL plain_hash"))
            .ifPresent(21, &SmplEntry::unsigned21, asUnsigned())
            .ifPresent(22, &SmplEntry::codec, asUnsigned())
            .ifPresent(23, &SmplEntry::unsigned23, asUnsigned())
            .ifPresent(24, &SmplEntry::audt_uid, asUnsigned())
            .ifPresent(25, &SmplEntry::head_frames, asUnsigned())
            .ifPresent(27, &SmplEntry::playback_start, asUnsigned())
            .ifPresent(28, &SmplEntry::playback_end, asUnsigned());
    return schema;
}

Bytes encodeSmplEntry(const SmplEntry& sample)
{
    return sampleSchema().encode(sample);
}

Result<SmplEntry> decodeSmplEntry(Reader& reader)
{
    SmplEntry sample;
    BT6_TRY_VALUE(seen, sampleSchema().read(reader, sample));
    if (!seen[uidKey])
        return failure(ErrorCode::ModelInvalid, "SMPL entry missing uid (key 1)");
    // Follows the uid check so that the message can name the sample.
    if (!seen[audiUidKey])
        return failure(ErrorCode::ModelInvalid, "SMPL entry uid ", sample.uid, " missing audi_uid (key 19)");
    return sample;
}

} // namespace

std::optional<RoomPartners> SmplEntry::roomPartners() const
{
    const auto uids = decodeExtra(extras, roomPartnersKey, arrayOf(asUnsigned()));
    RoomPartners partners{};
    // The count is checked before copying into the fixed array of three: a longer list would write
    // past its end, and a shorter one would leave zeros that read as missing partners.
    if (!uids || uids->size() != partners.size())
        return std::nullopt;
    std::ranges::copy(*uids, partners.begin());
    return partners;
}

void SmplEntry::setRoomPartners(const RoomPartners& partners)
{
    // A damaged file may carry the key twice; readers take the first, so none of the old ones may stay.
    eraseExtra(extras, roomPartnersKey);
    // The position tells the room, so a missing partner is still written, as 0: partners 12 on
    // room 1 and 14 on room 3 become the array 12, 0, 14.
    setExtra(extras, roomPartnersKey, encodeArray(partners, encodeUnsigned));
}

Bytes encodeSmpl(std::span<const SmplEntry> samples)
{
    return encodeArray(samples, encodeSmplEntry);
}

Result<std::vector<SmplEntry>> decodeSmpl(ByteSpan payload)
{
    return decode(payload, arrayOf<SmplEntry>({decodeSmplEntry, encodeSmplEntry}));
}

} // namespace bt6::fmt
