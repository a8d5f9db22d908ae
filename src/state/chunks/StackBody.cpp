/*
 * Writes and reads a run of lane stacks column by column. First comes, for each stack, a count
 * byte and that many basic records. After that each row of the section table runs over the slots
 * of all stacks. Sections carry no counts of their own, so the reader keeps the counts from the
 * first pass and uses them again. The layout number decides which sections are expected, and
 * running out of bytes ends the read with a status that names the place.
 */
#include "state/chunks/StackBody.h"

#include "state/chunks/LayerFields.h"

#include <ranges>

namespace bt6::state {
namespace {

constexpr std::uint8_t fullLevel = 100;
constexpr std::uint8_t zoneBits = 0x0F;

auto savedSlots(const LaneStackState& stack)
{
    return stack | std::views::filter(&StackSlot::isSaved);
}

void readRecord(PayloadReader& in, StackSlot& slot)
{
    slot.filled = true;
    slot.path = in.string();
    slot.sourceTag = in.u64();
    slot.level = std::min(in.u8(), fullLevel);
}

// Both bytes are read before they are bounded. The high end is capped first and the low end is
// then pulled down to it, so the pair can't end up reversed.
void readRange(PayloadReader& in, StackSlot& slot)
{
    const auto low = in.u8();
    slot.velocityHigh = std::min<std::uint8_t>(in.u8(), DynamicsWindow::highestVelocity);
    slot.velocityLow = std::min(low, slot.velocityHigh);
}

void writeLayerBlock(PayloadWriter& out, const StackSlot& slot)
{
    out.flag(slot.layers.curveLink);
    for (const auto& layer : slot.layers.layers) {
        writeLayerSwitches(out, layer);
        writeRoundedLevel(out, layer);
        writeLayerShape(out, layer);
    }
}

void readLayerBlock(PayloadReader& in, StackSlot& slot)
{
    // Set here because a layout before WithRoomMix has no later section that deals with the room
    // mix.
    slot.layers.roomMixMode = RoomMixMode::WholePercent;
    slot.layers.curveLink = in.flag();
    for (auto& layer : slot.layers.layers) {
        readLayerSwitches(in, layer);
        layer.level = std::min(in.u8(), fullLevel);
        readLayerShape(in, layer);
    }
}

void readClassMask(PayloadReader& in, StackSlot& slot)
{
    // Keeps the lower four bits: a stored 0xF3 becomes 0x03.
    slot.classMask = in.u8() & zoneBits;
}

void readSelectionRange(PayloadReader& in, StackSlot& slot)
{
    // The assignment yields the slot's own field, so narrowing the window changes the slot and not
    // a copy.
    auto& window = slot.layers.dynamics = readDynamics(in);
    narrowToValidSpan(window.low, window.high);
}

void readSlotRoomMix(PayloadReader& in, StackSlot& slot)
{
    readRoomMix(in, slot.layers);
}

void writePitch(PayloadWriter& out, const StackSlot& slot)
{
    out.flag(slot.pitchOverride);
    out.f32(slot.pitch);
    out.f32(slot.speed);
    out.flag(slot.pitchLock);
}

void readPitch(PayloadReader& in, StackSlot& slot)
{
    slot.pitchOverride = in.flag();
    slot.pitch = clampPitch(in.f32());
    slot.speed = clampPitch(in.f32());
    slot.pitchLock = in.flag();
}

/// What follows the records: each section runs over all slots of all stacks.
struct Section {
    const char* name;
    StackLayout since;
    void (*write)(PayloadWriter&, const StackSlot&);
    void (*read)(PayloadReader&, StackSlot&);
    bool errorNamesLane = true;
};

// Table order is disk order. With layout 4 the first four rows are read and the last two are
// skipped.
constexpr Section sections[] = {
    {"range", OldestStackLayout,
     [](auto& out, auto& slot) {
         out.bytes(std::array{slot.velocityLow, slot.velocityHigh});
     },
     readRange},
    {"layer-block", OldestStackLayout, writeLayerBlock, readLayerBlock},
    {"class-mask", OldestStackLayout, [](auto& out, auto& slot) { out.u8(slot.classMask); }, readClassMask},
    {"selection-range", WithDynamics, [](auto& out, auto& slot) { writeDynamics(out, slot.layers.dynamics); },
     readSelectionRange},
    {"room-mix", WithRoomMix, [](auto& out, auto& slot) { writeRoomMix(out, slot.layers); }, readSlotRoomMix, false},
    {"pitch", WithPitch, writePitch, readPitch},
};

/// Records beyond a stack's size are read and dropped.
bool readSlots(PayloadReader& in, LaneStackState& stack, std::size_t count, void (*read)(PayloadReader&, StackSlot&))
{
    // One scratch slot takes all surplus records, which must still be read to reach the bytes
    // behind them.
    StackSlot surplus;
    for (std::size_t index = 0; index < count; ++index)
        read(in, index < stack.size() ? stack[index] : surplus);
    return in.ok();
}

} // namespace

void writeStackBody(PayloadWriter& out, std::span<const LaneStackState> stacks)
{
    for (const auto& stack : stacks) {
        // Must equal the number of slots that the filter lets through, as the reader relies on it
        // for the records and all sections.
        out.u8(static_cast<std::uint8_t>(countSavedSlots(stack)));
        for (const auto& slot : savedSlots(stack)) {
            out.string(slot.path);
            out.u64(slot.sourceTag);
            out.u8(slot.level);
        }
    }
    for (const auto& section : sections)
        for (const auto& stack : stacks)
            for (const auto& slot : savedSlots(stack))
                section.write(out, slot);
}

fmt::ReadStatus readStackBody(PayloadReader& in, std::uint16_t layout, std::span<LaneStackState> stacks)
{
    std::vector<std::size_t> counts;
    for (std::size_t lane = 0; lane < stacks.size(); ++lane)
        if (!readSlots(in, stacks[lane], counts.emplace_back(in.u8()), readRecord))
            return in.truncatedInLane(lane);

    // A section newer than the layout fails the loop condition at once and consumes nothing.
    for (const auto& section : sections)
        for (std::size_t lane = 0; lane < stacks.size() && layout >= section.since; ++lane)
            if (!readSlots(in, stacks[lane], counts[lane], section.read))
                return section.errorNamesLane ? in.truncatedInLane(lane, section.name)
                                              : in.truncated(section.name + std::string(" tail"));
    return {};
}

} // namespace bt6::state
