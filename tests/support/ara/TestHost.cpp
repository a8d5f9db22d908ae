#include "support/ara/TestHost.h"

#include "processor/Brontal6AudioProcessor.h"

#include <sstream>
#include <thread>

namespace bt6::test {

ara::HostRef TestHost::addAudio(juce::AudioBuffer<float> samples)
{
    const std::scoped_lock hold(mutex);
    const auto ref = nextRef++;
    audio[ref] = std::make_shared<const juce::AudioBuffer<float>>(std::move(samples));
    return ref;
}

void TestHost::replaceAudio(ara::HostRef source, juce::AudioBuffer<float> samples)
{
    const std::scoped_lock hold(mutex);
    audio[source] = std::make_shared<const juce::AudioBuffer<float>>(std::move(samples));
}

bool TestHost::readSamples(ara::HostRef source, std::int64_t startSample, int count, float* const* channels,
                           int channelCount) noexcept
{
    std::shared_ptr<const juce::AudioBuffer<float>> samples;
    {
        const std::scoped_lock hold(mutex);
        const auto found = audio.find(source);
        if (found == audio.end())
            return false;
        samples = found->second;
    }
    reads.fetch_add(1);
    if (const int delay = readDelayMs.load(); delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    if (startSample < 0 || startSample + count > samples->getNumSamples() || channelCount > samples->getNumChannels())
        return false;
    for (int channel = 0; channel < channelCount; ++channel)
        if (channels[channel])
            std::copy_n(samples->getReadPointer(channel, static_cast<int>(startSample)), count, channels[channel]);
    return true;
}

void TestHost::audioModificationContentChanged(ara::HostRef modification, std::uint32_t flags)
{
    modificationNotices.push_back({modification, flags});
}

void TestHost::playbackRegionContentChanged(ara::HostRef region, std::uint32_t flags)
{
    regionNotices.push_back({region, flags});
}

TestTrack addTrack(ara::DocumentControllerBase& controller, TestHost& host, const TrackSpec& spec,
                   juce::AudioBuffer<float> audio)
{
    const int frames = audio.getNumSamples(), channels = audio.getNumChannels();
    const auto ref = host.addAudio(std::move(audio));
    controller.beginEditing();
    TestTrack track;
    track.sequence = &controller.createRegionSequence({.name = spec.name, .orderIndex = spec.order});
    track.source = &controller.createAudioSource({.hostRef = ref,
                                                  .persistentId = spec.sourceId,
                                                  .sampleRate = spec.sampleRate,
                                                  .sampleCount = frames,
                                                  .channelCount = channels});
    controller.enableAudioSourceSamplesAccess(*track.source, true);
    track.modification = &controller.createAudioModification(*track.source, {.persistentId = spec.modificationId});
    const double seconds = frames / spec.sampleRate;
    track.region = &controller.createPlaybackRegion(*track.modification,
                                                    {.sequence = track.sequence,
                                                     .startInPlaybackSeconds = spec.startSeconds,
                                                     .durationInPlaybackSeconds = seconds,
                                                     .durationInModificationSeconds = seconds});
    controller.endEditing();
    return track;
}

fmt::Bytes storeArchive(ara::DocumentControllerBase& controller, const ara::StoreObjectsFilter* filter)
{
    juce::MemoryOutputStream stream;
    if (!controller.storeObjectsToStream(stream, filter))
        return {};
    const auto* data = static_cast<const std::uint8_t*>(stream.getData());
    return {data, data + stream.getDataSize()};
}

bool restoreArchive(ara::DocumentControllerBase& controller, const fmt::Bytes& archive,
                    const ara::RestoreObjectsFilter* filter)
{
    juce::MemoryInputStream stream(archive.data(), archive.size(), false);
    return controller.restoreObjectsFromStream(stream, filter);
}

ara::PlaybackRenderer& playbackRendererFor(ara::DocumentControllerBase& controller, ara::PlaybackRegion& region)
{
    auto& renderer = controller.createPlaybackRenderer();
    controller.beginEditing();
    renderer.addPlaybackRegion(region);
    controller.endEditing();
    return renderer;
}

juce::AudioBuffer<float> monoBuffer(const std::vector<float>& samples)
{
    juce::AudioBuffer<float> audio(1, static_cast<int>(samples.size()));
    audio.copyFrom(0, 0, samples.data(), audio.getNumSamples());
    return audio;
}

void setInputMode(Brontal6AudioProcessor& processor, float mode)
{
    for (auto* each : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(each); ranged && ranged->paramID == "input.mode")
            ranged->setValueNotifyingHost(ranged->convertTo0to1(mode));
}

std::string traceText(std::string_view line)
{
    const auto code = line.find("D 0x");
    if (code == std::string_view::npos)
        return {};
    line.remove_prefix(code);
    return std::string(line.substr(0, line.find_last_not_of('\n') + 1));
}

std::vector<std::string> traceValues(const std::string& text)
{
    std::vector<std::string> values;
    std::istringstream words(text);
    std::string word;
    for (int skip = 0; words >> word; ++skip)
        if (skip >= 2)
            values.push_back(word);
    return values;
}

} // namespace bt6::test
