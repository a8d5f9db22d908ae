/*
 * Converts hits, edits and coverage spans to and from records of fixed size. Each write function
 * and its read function must agree on the order and width of the fields, and their sum on the size
 * in the header, by which the payload reader judges its counts. An edit is the hard case:
 * `writeEdit` folds optional values into fields that the edit can spare and marks that in its flag
 * byte, and `unfold` takes them out again.
 */
#include "map/format/MapRecords.h"

namespace bt6::map {
namespace {

// An edit has more fields than its record. Those that its kind does not need lend their place, as these flags say.
constexpr int plainFlags = HitEdit::FingerprintPending | HitEdit::WindowMatch;
constexpr int opennessInFingerprint = 0x02; ///< in its low half
constexpr int articulationInFlags = 0x04;
// The plain flags, the markers and the articulation share one byte, so their bits must not
// overlap. An articulation of 2 is stored as 2 << 3 | 4 = 20.
constexpr int articulationShift = 3;
constexpr int sourceInAnchor = HitEdit::Detached; ///< the time; the id is in the fingerprint's high half

constexpr std::uint64_t lowHalf = 0xFFFFFFFF;

bool hasArticulation(HitEditKind kind) noexcept
{
    return kind == HitEditKind::Add || kind == HitEditKind::Choice;
}

// Applied both when writing and when reading, so an index out of range ends as `noOnset` on either
// path.
int checkedOnset(int index) noexcept
{
    return isOnsetIndex(index) ? index : noOnset;
}

// Undoes the packing of `writeEdit`. The kind must be set already, since it decides whether a
// marker counts; a marker on an edit of the wrong kind is ignored.
void unfold(HitEdit& edit, int storedFlags) noexcept
{
    edit.flags = static_cast<std::uint8_t>(storedFlags & plainFlags);
    if ((storedFlags & articulationInFlags) != 0 && hasArticulation(edit.kind))
        edit.articulation = static_cast<std::uint8_t>(storedFlags >> articulationShift & HitEdit::lastArticulation);
    if ((storedFlags & opennessInFingerprint) != 0 && edit.kind == HitEditKind::Add) {
        // The cast keeps the low 32 bits, so a source id in the high half does not disturb the
        // openness.
        const auto openness = std::bit_cast<float>(static_cast<std::uint32_t>(edit.fingerprint));
        edit.openness = HitEdit::isOpenness(openness) ? openness : HitEdit::noOpenness;
    }
    if ((storedFlags & sourceInAnchor) != 0 && !edit.modifiesHit()) {
        edit.set(HitEdit::Detached);
        // The id has to be taken before the next line clears the high half.
        edit.sourceId = static_cast<std::uint32_t>(edit.fingerprint >> 32);
        edit.fingerprint &= lowHalf;
        edit.sourceTime = std::bit_cast<double>(edit.anchor);
        edit.anchor = noPosition;
    }
}

} // namespace

void writeHit(state::PayloadWriter& out, const Hit& hit)
{
    out.i64(hit.position);
    out.f32(hit.velocity);
    out.f32(hit.strength);
    out.i32(hit.cachedOffset);
    out.f32(hit.cachedFraction);
    out.i32(hit.cachedLayer);
    out.u32(hit.cachedSignature);
    out.u32(hit.tag);
    out.i32(checkedOnset(hit.onsetIndex));
    out.u8(hit.lane);
    out.u8(hit.flags);
    out.f32(hit.openness);
    out.f32(hit.altVelocity);
}

Hit readHit(fmt::ByteCursor& in)
{
    Hit hit;
    hit.position = in.i64();
    hit.velocity = in.f32();
    hit.strength = in.f32();
    hit.cachedOffset = in.i32();
    hit.cachedFraction = in.f32();
    hit.cachedLayer = in.i32();
    hit.cachedSignature = in.u32();
    hit.tag = in.u32();
    hit.onsetIndex = checkedOnset(in.i32());
    hit.lane = in.u8();
    hit.flags = in.u8();
    // With the bound first, `std::max` replaces a NaN as well.
    hit.openness = std::max(Hit::notMeasured, in.f32());
    hit.altVelocity = std::max(0.0f, in.f32());
    return hit;
}

void writeEdit(state::PayloadWriter& out, const HitEdit& edit)
{
    int flags = edit.flags & plainFlags;
    auto packed = edit.fingerprint;
    auto anchorWord = edit.anchor;
    if (edit.kind == HitEditKind::Add && HitEdit::isOpenness(edit.openness)) {
        flags |= opennessInFingerprint;
        // Replaces the whole fingerprint, so an addition with an openness does not save its own.
        packed = std::bit_cast<std::uint32_t>(edit.openness);
    }
    if (edit.has(HitEdit::Detached) && !edit.modifiesHit()) {
        flags |= sourceInAnchor;
        // Done after the openness, whose bits stay in the low half. A source id of 7 over a low
        // half of 0x10 gives 0x0000000700000010.
        packed = std::uint64_t{edit.sourceId} << 32 | (packed & lowHalf);
        anchorWord = std::bit_cast<std::int64_t>(edit.sourceTime);
    }
    // An articulation out of range is left out together with its marker, and the reader then keeps
    // the default.
    if (hasArticulation(edit.kind) && edit.articulation <= HitEdit::lastArticulation)
        flags |= articulationInFlags | edit.articulation << articulationShift;

    out.u32(edit.id);
    out.u8(static_cast<std::uint8_t>(edit.kind));
    out.u8(edit.lane);
    out.i64(edit.position);
    out.u64(packed);
    out.i64(edit.value);
    out.f32(edit.amount);
    out.i64(anchorWord);
    out.flag(edit.anchorMissing);
    out.u8(static_cast<std::uint8_t>(flags));
}

StoredEdit readEdit(fmt::ByteCursor& in)
{
    HitEdit edit;
    edit.id = in.u32();
    edit.kind = static_cast<HitEditKind>(in.u8());
    edit.lane = in.u8();
    // The record has one position, so a loaded edit starts with both equal.
    edit.position = edit.originalPosition = in.i64();
    edit.fingerprint = in.u64();
    edit.value = in.i64();
    edit.amount = in.f32();
    edit.anchor = in.i64();
    // A byte of 2 reads as true but makes the edit not well formed, for which `areAdditionsValid`
    // refuses an addition.
    const auto anchorMissing = in.u8();
    edit.anchorMissing = anchorMissing != 0;
    unfold(edit, in.u8());
    return {edit, anchorMissing <= 1};
}

void writeSpan(state::PayloadWriter& out, const CoverageSpan& span)
{
    out.i64(span.start);
    out.i64(span.end);
    out.u8(static_cast<std::uint8_t>(span.state));
    out.i32(span.tag);
}

CoverageSpan readSpan(fmt::ByteCursor& in)
{
    // The braces fix the order of these reads. The state may be an unknown value here;
    // `CoverageTable::restoreSpans` turns those into `NotAnalysed`.
    return {in.i64(), in.i64(), static_cast<CoverageState>(in.u8()), in.i32()};
}

} // namespace bt6::map
