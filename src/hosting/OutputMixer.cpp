/*
 * Plays MIDI events through a borrowed plug-in and sums its output channels into one stereo block.
 * One flag guards the instance, the buffers and the roles: Lease spins on it, while render tries
 * once and returns an empty span if it is taken. lend sizes the buffers beforehand, and render
 * refuses a block longer than they are. Gains and meters are relaxed atomics outside that flag,
 * because each value stands alone.
 */
#include "hosting/OutputMixer.h"

#include <thread>

namespace bt6 {
namespace {

constexpr std::size_t midiBytesReserved = 8192;

/// Note-offs for notes that do not sound, as many as a block of hits can bring: the instance grows its event lists
/// for them, which it would otherwise do on the audio thread.
void fillWithSilentNotes(juce::MidiBuffer& midi)
{
    constexpr int notes = 128;
    // The note wraps at 128 and the channel at 16: index 130 would give note 2 on channel 2.
    for (int i = 0; i < static_cast<int>(midi::HitMidiScheduler::outputCapacity); ++i)
        midi.addEvent(juce::MidiMessage::noteOff(1 + i / notes % 16, i % notes), 0);
}

float linearGain(float gainDb) noexcept
{
    return std::pow(10.0f, gainDb / 20.0f);
}

} // namespace

// The acquire pairs with the release in render and in the destructor, so a new holder sees what
// the previous one wrote to the buffers.
OutputMixer::Lease::Lease(OutputMixer& owner) noexcept : mixer(owner)
{
    // The audio thread holds it for one block at most.
    while (mixer.busy.exchange(true, std::memory_order_acquire))
        std::this_thread::yield();
}

OutputMixer::Lease::~Lease()
{
    mixer.busy.store(false, std::memory_order_release);
}

void OutputMixer::lend(juce::AudioPluginInstance* lent, int blockFrames)
{
    instance = lent;
    capacity = lent ? std::max(blockFrames, leastBlockFrames) : 0;
    outputs = 0;
    roles.fill(0);
    if (!lent)
        return;

    // processBlock works in place, so the buffer needs enough channels for the inputs as well as
    // the outputs, and keeps one when the plug-in reports none.
    const int channels = std::max(lent->getTotalNumInputChannels(), lent->getTotalNumOutputChannels());
    buffer.setSize(std::max(channels, 1), capacity, false, true, false);
    midi.ensureSize(midiBytesReserved);
    left.assign(static_cast<std::size_t>(capacity), 0.0f);
    right.assign(static_cast<std::size_t>(capacity), 0.0f);
    const auto pairing = outputRoles(*lent);
    outputs = std::min(static_cast<int>(pairing.size()), host::maxHostedOutputs);
    std::copy_n(pairing.begin(), outputs, roles.begin());
    // Starting at the current gains spares the first block a ramp from the gains that an earlier
    // instance ended on.
    for (int channel = 0; channel < host::maxHostedOutputs; ++channel)
        appliedGain[static_cast<std::size_t>(channel)] = linearGain(gainDb(channel));

    midi.clear();
    fillWithSilentNotes(midi);
    buffer.clear();
    lent->processBlock(buffer, midi);
    buffer.clear();
    midi.clear();
}

void OutputMixer::setGainDb(int channel, float gain) noexcept
{
    if (channel >= 0 && channel < host::maxHostedOutputs)
        gainsDb[static_cast<std::size_t>(channel)].store(gain, std::memory_order_relaxed);
}

float OutputMixer::gainDb(int channel) const noexcept
{
    if (channel < 0 || channel >= host::maxHostedOutputs)
        return 0.0f;
    return gainsDb[static_cast<std::size_t>(channel)].load(std::memory_order_relaxed);
}

float OutputMixer::level(int channel) const noexcept
{
    if (channel < 0 || channel >= host::maxHostedOutputs)
        return 0.0f;
    return levels[static_cast<std::size_t>(channel)].load(std::memory_order_relaxed);
}

engine::ConstStereoSpan OutputMixer::render(std::span<const midi::MidiEvent> events, int frames) noexcept
{
    if (frames <= 0 || busy.exchange(true, std::memory_order_acquire))
        return {};
    // The flag is held by now, so this exit must release it; otherwise later blocks would stay
    // silent and a Lease would spin forever.
    if (instance == nullptr || frames > capacity) {
        busy.store(false, std::memory_order_release);
        return {};
    }

    midi.clear();
    for (const auto& event : events) {
        const std::uint8_t bytes[] = {event.message.status, event.message.data1, event.message.data2};
        // Times outside the block are pulled to its edges: with 64 frames, 70 becomes 63 and -3
        // becomes 0.
        midi.addEvent(bytes, 3, std::clamp(event.time, 0, frames - 1));
    }
    // A view of the first frames; up to 32 channels it keeps its pointers inside itself.
    juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), frames);
    block.clear();
    instance->processBlock(block, midi);
    mixOutputs(block, frames);
    busy.store(false, std::memory_order_release);
    return {left.data(), right.data(), frames};
}

void OutputMixer::mixOutputs(const juce::AudioBuffer<float>& rendered, int frames) noexcept
{
    std::fill_n(left.begin(), frames, 0.0f);
    std::fill_n(right.begin(), frames, 0.0f);
    metersAtZero = false;
    const int channels = std::min(outputs, rendered.getNumChannels());
    for (int channel = 0; channel < channels; ++channel) {
        const auto index = static_cast<std::size_t>(channel);
        const float* samples = rendered.getReadPointer(channel);
        const float from = appliedGain[index], to = linearGain(gainDb(channel));
        // A ramp from 0 to 1 over 4 frames applies 0.25, 0.5, 0.75 and 1, so the next block
        // continues from the gain this one ended on, without a jump.
        const float step = (to - from) / static_cast<float>(frames);
        const auto role = static_cast<host::PairRole>(roles[index]);
        float peak = 0.0f;
        for (int i = 0; i < frames; ++i) {
            const float sample = samples[i] * (from + step * static_cast<float>(i + 1));
            peak = std::max(peak, std::abs(samples[i]));
            // The first channel of a pair goes left, the second goes right, and a single one goes
            // to both sides at full level.
            if (role != host::PairRole::Second)
                left[static_cast<std::size_t>(i)] += sample;
            if (role != host::PairRole::First)
                right[static_cast<std::size_t>(i)] += sample;
        }
        appliedGain[index] = to;
        const float decayed = levels[index].load(std::memory_order_relaxed) * meterDecay;
        // A louder block lifts the meter at once, while a silent one lets it fall by one step, for
        // example from 0.5 to 0.476.
        levels[index].store(std::max(peak * to, decayed), std::memory_order_relaxed);
    }
}

void OutputMixer::decayMeters() noexcept
{
    // The loop below covers the whole array, so meters left by an earlier instance fall too. Once
    // a pass finds them all at zero, later calls return here until mixOutputs clears the flag.
    if (metersAtZero)
        return;
    bool zero = true;
    for (auto& level : levels) {
        const float decayed = level.load(std::memory_order_relaxed) * meterDecay;
        level.store(decayed, std::memory_order_relaxed);
        zero = zero && decayed == 0.0f;
    }
    metersAtZero = zero;
}

std::vector<std::uint8_t> outputRoles(const juce::AudioProcessor& processor)
{
    std::vector<std::uint8_t> roles;
    for (int bus = 0; bus < processor.getBusCount(false); ++bus) {
        const int channels = processor.getChannelCountOfBus(false, bus);
        // A stereo, a mono and a four-channel bus in turn give 1, 2, 0, 0, 0, 0, 0.
        for (int channel = 0; channel < channels; ++channel)
            roles.push_back(static_cast<std::uint8_t>(channels == 2 ? channel + 1 : 0));
    }
    return roles;
}

// Walks buses and channels in the same order as outputRoles, so one index fits both lists. A
// three-channel bus named Kit gives Kit 1, Kit 2 and Kit 3.
std::vector<std::string> outputNames(const juce::AudioProcessor& processor)
{
    std::vector<std::string> names;
    for (int bus = 0; bus < processor.getBusCount(false); ++bus) {
        const auto* const outputBus = processor.getBus(false, bus);
        const auto busName = outputBus->getName().toStdString();
        const int channels = outputBus->getNumberOfChannels();
        for (int channel = 0; channel < channels; ++channel) {
            if (channels == 1)
                names.push_back(busName);
            else if (channels == 2)
                names.push_back(busName + (channel == 0 ? " L" : " R"));
            else
                names.push_back(busName + " " + std::to_string(channel + 1));
        }
    }
    return names;
}

} // namespace bt6
