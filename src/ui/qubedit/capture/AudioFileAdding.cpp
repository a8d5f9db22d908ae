/*
 * Decodes an audio file to float samples and hands them to the view, which adds them as one sample
 * or split into several. Files that added nothing because of duplicates are collected until a
 * notice is taken.
 */
#include "ui/qubedit/capture/AudioFileAdding.h"

#include "core/Utf8.h"
#include "format/audio/PackedPcm.h"
#include "platform/PathText.h"

namespace bt6::ui::qubedit {

logic::SampleTarget AudioFileAdding::target() const
{
    const std::int32_t shown = view.model.viewFilter.articulation;
    // The filter may be negative or point past the list; either case falls back to articulation 0.
    const bool exists = shown >= 0 && static_cast<std::size_t>(shown) < view.model.articulations.size();
    return {.layer = 0, .articulation = exists ? shown : 0};
}

std::int32_t AudioFileAdding::addAudioFile(const std::string& path, bool split)
{
    if (deps.audioFiles == nullptr)
        return 0;
    const auto decoded = deps.audioFiles->read(juce::File(core::utf8(path)));
    // Fewer than 8 bits would make the divisor below zero.
    if (!decoded || decoded->bitsPerSample < 8 || decoded->channels < 1)
        return 0;
    const lib::WavData& wav = *decoded;
    // One float per sample of each channel: 4000 bytes of 16-bit stereo give 2000 floats.
    std::vector<float> audio(wav.bytes.size() / static_cast<std::size_t>(wav.bitsPerSample / 8));
    fmt::pcmToFloat(wav.bytes, wav.bitsPerSample, audio);
    lastEnd = 0;
    const std::optional<lib::trim::Thresholds> thresholds = deps.audioFiles->trimThresholds();
    // The file's own name, not the folders before it, names the samples.
    const std::string prefix = fs::fileStem(path);
    std::int32_t added = 0;
    bool duplicate = false;
    if (split) {
        std::int32_t duplicates = 0;
        added = view.addSamplesFromAudio(audio, wav.channels, wav.sampleRate, prefix, thresholds, lastEnd, &duplicates,
                                         target());
        duplicate = duplicates > 0;
    } else {
        added =
            view.addSingleSample(audio, wav.channels, wav.sampleRate, prefix, thresholds, &duplicate, target()) ? 1 : 0;
    }
    // A split that added even one sample is not listed, whatever else it skipped.
    if (added == 0 && duplicate)
        duplicateFiles.push_back(fs::fileName(path));
    return added;
}

UserMessage AudioFileAdding::takeDuplicateNotice()
{
    // The message is built before the list is cleared, so each file is announced once.
    const UserMessage notice = usermsg::duplicateSamplesMessage(duplicateFiles);
    duplicateFiles.clear();
    return notice;
}

} // namespace bt6::ui::qubedit
