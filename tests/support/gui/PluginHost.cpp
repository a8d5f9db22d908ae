/*
 * Drives a processor block by block and collects its audio and MIDI, acting as its play head
 * meanwhile. prepare has to come before play, because the block size and sample rate are read back
 * from the processor. play renders on the calling thread; bounce runs play on another thread and
 * keeps the message loop going on its own. State passes through an XML envelope only when the
 * processor is a hosted plug-in.
 */
#include "support/gui/PluginHost.h"

#include "support/MessageLoop.h"
#include "support/PrivateHome.h"

#include <future>
#include <thread>

namespace bt6::test {
namespace {

constexpr double messageIntervalSeconds = 0.1;
constexpr int midiBufferBytes = 1 << 16;
constexpr const char* componentTag = "IComponent";

std::unique_ptr<juce::AudioProcessor> loadBuiltPlugin()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, buildPath("Brontal 6.vst3"));

    // Stands as the reason when nothing was found; otherwise the format supplies its own. The rate
    // and block size below hold only until prepare.
    juce::String error = "the bundle holds no plug-in";
    auto plugin = found.isEmpty() ? nullptr : format.createInstanceFromDescription(*found[0], 44100.0, 512, error);
    if (plugin == nullptr)
        throw std::runtime_error(error.toStdString());
    return plugin;
}

/// JUCE's VST3 wrapper ends a state with eight zero bytes, its own data, that data's size and a marker.
juce::MemoryBlock withoutWrapperData(juce::MemoryBlock state)
{
    const std::string_view bytes(static_cast<const char*>(state.getData()), state.getSize());
    constexpr std::string_view marker = "JUCEPrivateData";
    constexpr auto wordBytes = sizeof(std::int64_t);
    if (bytes.ends_with(marker)) {
        const auto sizeOffset = bytes.size() - marker.size() - wordBytes;
        // Worked back from the end: 100 bytes of state with 20 of wrapper data make 100 + 8 + 20 +
        // 8 + 15 = 151. The size field is then at 151 - 15 - 8 = 128, and 128 - 20 - 8 leaves the
        // 100. A state without the marker is returned as it is.
        state.setSize(sizeOffset - juce::ByteOrder::littleEndianInt64(bytes.data() + sizeOffset) - wordBytes);
    }
    return state;
}

} // namespace

PluginHost::PluginHost() : PluginHost(loadBuiltPlugin()) {}

PluginHost::PluginHost(std::unique_ptr<juce::AudioProcessor> processorToDrive) : processor(std::move(processorToDrive))
{
    // The processor asks this object for the transport through getPosition.
    processor->setPlayHead(this);
}

PluginHost::~PluginHost()
{
    processor->releaseResources();
}

void PluginHost::prepare(double sampleRate, int blockSize, bool offline)
{
    // Releasing first lets a test call prepare again with another rate, block size or mode.
    processor->releaseResources();
    processor->setNonRealtime(offline);
    processor->setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor->prepareToPlay(sampleRate, blockSize);
}

Rendered PluginHost::play(std::span<const float> input, const juce::MidiBuffer& midi)
{
    const int length = static_cast<int>(input.size());
    const int inputs = processor->getTotalNumInputChannels(), outputs = processor->getTotalNumOutputChannels();
    const int messageInterval = juce::roundToInt(messageIntervalSeconds * processor->getSampleRate());

    Rendered rendered{std::vector<Signal>(static_cast<std::size_t>(outputs)), {}};
    juce::AudioBuffer<float> block;
    juce::MidiBuffer blockMidi;
    blockMidi.ensureSize(midiBufferBytes);

    for (int start = 0, nextMessages = 0; start < length; start += processor->getBlockSize()) {
        // Messages run about every 0.1 s of audio, not at every block: at 48 kHz with 1024 frames,
        // at sample 0 and then at 5120, the first block start past 4800. On the thread that bounce
        // starts this is false, and bounce pumps instead.
        if (start >= nextMessages && juce::MessageManager::existsAndIsCurrentThread()) {
            pumpPending();
            nextMessages = start + messageInterval;
        }

        // The last block may be shorter than the rest.
        const int frames = std::min(processor->getBlockSize(), length - start);
        // processBlock works in place, so the buffer needs room for whichever side has more
        // channels.
        block.setSize(std::max(inputs, outputs), frames, false, false, true);
        block.clear();
        for (int channel = 0; channel < inputs; ++channel)
            block.copyFrom(channel, 0, input.data() + start, frames);
        blockMidi.clear();
        // Picks the events of this block and makes their times relative to it: with start 1024, an
        // event at 1030 arrives at 6. The start is added back when the output is collected.
        blockMidi.addEvents(midi, start, frames, -start);

        if (withBlock)
            withBlock();
        {
            const juce::ScopedLock lock(processor->getCallbackLock());
            processor->processBlock(block, blockMidi);
        }

        for (int channel = 0; auto& samples : rendered.channels) {
            const float* first = block.getReadPointer(channel++);
            samples.insert(samples.end(), first, first + frames);
        }
        rendered.midi.addEvents(blockMidi, 0, -1, start);
        positionSamples += playing ? frames : 0;
        // The wrap happens between blocks and keeps the overshoot: with a loop from 0 to 48000, a
        // block ending at 48128 is followed by one at 128.
        if (playing && looping && loopPoints && positionSamples >= loopPoints->second)
            positionSamples -= loopPoints->second - loopPoints->first;
        if (betweenBlocks)
            betweenBlocks();
    }
    return rendered;
}

Rendered PluginHost::bounce(std::span<const float> input, std::chrono::milliseconds messageThreadLate)
{
    // The local `playing` is the render's future and hides the transport flag of that name, which
    // play still reads. Capturing `input` by reference is fine because get() below waits for the
    // render to end.
    auto playing = std::async(std::launch::async, [&] { return play(input); });
    std::this_thread::sleep_for(messageThreadLate);
    pumpUntil([&] { return playing.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    // Also rethrows here whatever the render threw on its own thread.
    return playing.get();
}

juce::MemoryBlock PluginHost::saveState()
{
    juce::MemoryBlock state;
    processor->getStateInformation(state);
    if (!isHostedVst3())
        return state;

    const auto envelope = juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    state.fromBase64Encoding(envelope->getChildElementAllSubText(componentTag, {}));
    return withoutWrapperData(state);
}

void PluginHost::restoreState(const juce::MemoryBlock& state)
{
    // A copy, since hosting a VST3 replaces these bytes with the envelope. The wrapper data that
    // saveState cut off is not put back.
    auto bytes = state;
    if (isHostedVst3()) {
        juce::XmlElement envelope("VST3PluginState");
        envelope.createNewChildElement(componentTag)->addTextElement(state.toBase64Encoding());
        juce::AudioProcessor::copyXmlToBinary(envelope, bytes);
    }
    processor->setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));
}

juce::Optional<juce::AudioPlayHead::PositionInfo> PluginHost::getPosition() const
{
    const double seconds = static_cast<double>(positionSamples) / processor->getSampleRate();
    PositionInfo position;
    position.setIsPlaying(playing);
    position.setIsLooping(looping);
    position.setTimeInSamples(positionSamples);
    position.setTimeInSeconds(seconds);
    position.setBpm(bpm);
    // At 48 kHz and 120 bpm, sample 96000 is 2 s, so 4 quarter notes after ppqAtSampleZero. The
    // loop points use the same sum, so they agree with the position.
    position.setPpqPosition(ppqAtSampleZero + seconds * bpm / 60.0);
    position.setTimeSignature(TimeSignature{});
    if (looping && loopPoints) {
        const auto ppqOf = [&](std::int64_t sample) {
            return ppqAtSampleZero + static_cast<double>(sample) / processor->getSampleRate() * bpm / 60.0;
        };
        position.setLoopPoints(LoopPoints{ppqOf(loopPoints->first), ppqOf(loopPoints->second)});
    }
    return position;
}

bool PluginHost::isHostedVst3() const
{
    // Processors made by a JUCE plug-in format are AudioPluginInstances. One that was handed in
    // directly is not wrapped, so its state needs no envelope.
    return dynamic_cast<const juce::AudioPluginInstance*>(processor.get()) != nullptr;
}

} // namespace bt6::test
