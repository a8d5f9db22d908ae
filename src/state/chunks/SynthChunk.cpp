/*
 * Saves and restores the synth settings of all lanes. Each section is a generic lambda that hands
 * a lane's fields to a visitor, and the visitor either writes them or reads them, so both
 * directions share one field order. Sections are stored one after another, each across all lanes,
 * with the morph paths between the first and the second. Bytes from a newer minor version travel
 * along in the extension and go out last.
 */
#include "state/SanitizeText.h"
#include "state/chunks/Chunks.h"

namespace bt6::state {
namespace {

// Larger stored values are lowered to these limits after reading.
constexpr std::uint8_t lastFilterMode = 2;
constexpr std::uint8_t lastOsc2Ratio = 4;

/// A switch that follows from other fields: it is written for older readers and skipped by this one.
struct Derived {
    bool value;
};

// The four sections of a lane. Each lists its fields once, in their order on disk, for writing and reading alike.
constexpr auto baseFields = [](auto& synth, auto& fields) {
    fields(synth.wave, synth.freqHz, synth.dropPct, synth.decayMs, synth.noisePct, synth.noiseFilterHz, synth.cutoffHz,
           synth.resoPct, synth.driveDb, synth.sweepPct, Derived{synth.velLevelOn()}, Derived{synth.velCutoffOn()},
           synth.morphOn, synth.morphHue, synth.morphVariation);
};

constexpr auto modulationFields = [](auto& synth, auto& fields) {
    fields(synth.pitchEnvSt, synth.pitchEnvMs, synth.clickPct, synth.clickTone, synth.noiseMode, synth.noiseDecayMs,
           synth.attackMs, synth.velLevelPct, synth.velCutoffPct, synth.velPitchPct, synth.velDecayPct,
           synth.humanizePct, synth.polarityFlip, synth.offsetMs, synth.attackDuckMs);
};

constexpr auto filterModeFields = [](auto& synth, auto& fields) { fields(synth.filterMode); };

constexpr auto secondOscillatorFields = [](auto& synth, auto& fields) {
    fields(synth.osc2LevelPct, synth.osc2Ratio, synth.velRangeMinPct, synth.velRangeMaxPct, synth.noiseWidthPct);
};

// The overload picked by a field's type sets its size on disk, so changing a member from bool to
// float changes the format. The comma fold runs from left to right, which keeps the listed order.
struct FieldWriter {
    void operator()(const auto&... fields) { (write(fields), ...); }
    void write(float value) { out.f32(value); }
    void write(std::uint8_t value) { out.u8(value); }
    void write(bool value) { out.flag(value); }
    void write(Derived field) { out.flag(field.value); }

    PayloadWriter& out;
};

struct FieldReader {
    void operator()(auto&&... fields) { (read(fields), ...); }
    void read(float& value) { value = in.f32(); }
    void read(std::uint8_t& value) { value = in.u8(); }
    void read(bool& value) { value = in.flag(); }
    // Consumes the one byte that the writer's flag takes up, so the fields behind it stay aligned.
    void read(Derived) { in.skip(1); }

    PayloadReader& in;
};

void writeSection(PayloadWriter& out, const SynthBlock& block, auto section)
{
    FieldWriter fields{out};
    for (const auto& synth : block.lanes)
        section(synth, fields);
}

fmt::ReadStatus readSection(PayloadReader& in, SynthBlock& block, auto section, const std::string& name = {})
{
    FieldReader fields{in};
    for (std::size_t lane = 0; lane < block.lanes.size(); ++lane) {
        section(block.lanes[lane], fields);
        // Checked after each lane, so the error names the lane in which the bytes ran out.
        if (!in.ok())
            return in.truncatedInLane(lane, name);
    }
    return {};
}

fmt::ReadStatus readMorphPaths(PayloadReader& in, SynthBlock& block)
{
    for (std::size_t lane = 0; lane < block.morphPaths.size(); ++lane) {
        const auto length = in.u32();
        block.morphPaths[lane] = sanitizeText(fmt::asText(in.bytes(length)));
        // An overlong path gets the same error as missing bytes. The test uses the stored length,
        // not the length after sanitizing.
        if (!in.ok() || length > maxSanitizedBytes)
            return in.error(fmt::ReadCode::Truncated, "bad bank path in lane " + std::to_string(lane));
    }
    return {};
}

} // namespace

void writeSynthChunk(PayloadWriter& out, const SynthBlock& block)
{
    // A block that came with a higher minor version keeps that number, because its tail is written
    // too. With knownMinor 4, a stored 6 stays 6 and a 2 becomes 4.
    out.version(std::max(block.extension.minorVersion, SynthBlock::knownMinor));
    writeSection(out, block, baseFields);
    for (const auto& path : block.morphPaths)
        out.blob(fmt::asBytes(sanitizeText(path)));
    writeSection(out, block, modulationFields);
    writeSection(out, block, filterModeFields);
    writeSection(out, block, secondOscillatorFields);
    out.bytes(block.extension.tail);
}

ChunkOutcome readSynthChunk(PayloadReader& in, SynthBlock& block)
{
    if (const auto settled = in.readVersion())
        return *settled;
    // Returns before the reset below, so a chunk that is too old leaves the block as it was.
    if (in.minorVersion() < SynthBlock::knownMinor)
        return ChunkOutcome::dropped();

    // From here on the former contents are gone, even if a later section can't be read.
    block = {};
    BT6_TRY_READ(readSection(in, block, baseFields));
    BT6_TRY_READ(readMorphPaths(in, block));
    BT6_TRY_READ(readSection(in, block, modulationFields, "overhaul"));
    BT6_TRY_READ(readSection(in, block, filterModeFields, "filter-mode"));
    BT6_TRY_READ(readSection(in, block, secondOscillatorFields, "item-242"));

    for (auto& synth : block.lanes) {
        // A stored filter mode of 7 becomes 2, and an oscillator ratio of 9 becomes 4.
        synth.filterMode = std::min(synth.filterMode, lastFilterMode);
        synth.osc2Ratio = std::min(synth.osc2Ratio, lastOsc2Ratio);
    }
    return in.finish(block.extension, SynthBlock::knownMinor) ? ChunkOutcome::applied()
                                                              : in.trailingBytesAfter("lanes");
}

} // namespace bt6::state
