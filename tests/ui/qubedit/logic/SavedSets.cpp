/*
 * Builds the sample set that the file-based tests open, and offers helpers to read results back
 * from disk. The tone generator gives repeatable audio for replacing and adding samples.
 */
#include "ui/qubedit/logic/SavedSets.h"

#include "format/Qub6File.h"

#include <cmath>
#include <filesystem>

namespace bt6::test {

SampleSet richSet()
{
    SampleSet set = SampleSet::everything(600);
    // Appended as the fourth sample, which the later lines reach as samples[3]; its mono audio
    // lets tests count values as frames.
    set.add({fmt::Codec::RawPcm, 16, 1, 44100}, 500).name = "Rim 4";
    fmt::Qub6Model& model = set.model;
    model.mtad.dynamics = {{.band = 1, .lower = 0.0, .upper = 0.5, .label = "Soft"},
                           {.band = 2, .lower = 0.5, .upper = 1.0, .extras = {{77, hex("01")}}}};
    model.mtad.dynamics[0].setGroupImpulse(0.25);
    model.mtad.dynamics[1].setGroupImpulse(0.75);
    model.samples[2].dynamics_band = 2;
    model.samples[3].dynamics_band = 2;
    model.samples[3].extras = {{1500, hex("63 61 62 63")}};
    // One row for each sample, so this has to follow the add above: four rows of 8 bytes make 32.
    model.peaks = fmt::Bytes(model.samples.size() * model.peakRowBytes(), 7);
    // Comes last, so that the summary counts the samples as they are finally written.
    model.summ.tally(model.samples);
    return set;
}

std::string writeRichSet(const std::string& name)
{
    return richSet().write(name);
}

// Keyed by type and uid together, since chunks of different types may share a uid. Two files hold
// the same audio if their maps are equal.
std::map<std::pair<std::uint32_t, std::uint64_t>, fmt::Bytes> audioChunks(const std::string& path)
{
    std::map<std::pair<std::uint32_t, std::uint64_t>, fmt::Bytes> chunks;
    const auto file = valueOf(fmt::Qub6File::open(path));
    for (const fmt::ChunkRef& chunk : file.chunks())
        if (fmt::isAudioChunk(chunk.type))
            chunks[{static_cast<std::uint32_t>(chunk.type), chunk.uid}] = valueOf(file.readChunk(chunk));
    return chunks;
}

// Looks at the folder itself, not at those below it. The order of the result is unspecified.
std::vector<std::string> filesEndingWith(const std::string& folder, const std::string& suffix)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().ends_with(suffix))
            found.push_back(entry.path().string());
    return found;
}

std::vector<float> tone(std::size_t frames, int channels, float seed)
{
    std::vector<float> values(frames * static_cast<std::size_t>(channels));
    // A fading sine of at most 0.5, its pitch set by the seed. The index runs over values, not
    // frames, so the channels of a stereo tone differ slightly, and equal arguments give equal
    // samples.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = 0.5f * std::sin(0.01f * seed * static_cast<float>(i)) * std::exp(-0.002f * static_cast<float>(i));
    return values;
}

} // namespace bt6::test
