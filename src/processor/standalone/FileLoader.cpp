#include "processor/standalone/FileLoader.h"

#include "dsp/resample/WholeBufferConversion.h"
#include "map/analysis/LaneCommit.h"
#include "map/session/StoreTransforms.h"

namespace bt6 {
namespace {

constexpr int mostChannels = 2;
constexpr int framesPerRead = 65536;

bool readWhole(juce::AudioFormatReader& reader, juce::AudioBuffer<float>& audio, JobSignals& job)
{
    const int length = audio.getNumSamples();
    for (int start = 0; start < length; start += framesPerRead) {
        const int count = std::min(framesPerRead, length - start);
        if (job.cancel || !reader.read(&audio, start, count, start, true, true))
            return false;
        job.progress = static_cast<double>(start + count) / length;
    }
    return true;
}

} // namespace

bool isTooLongToLoad(std::int64_t frames, int channels, double fileRate, double sessionRate) noexcept
{
    const double longest = static_cast<double>(frames) * std::max(1.0, sessionRate / fileRate);
    return longest * channels * sizeof(float) > audioLimitMegabytes << 20;
}

juce::String FileLoader::load(const juce::File& file)
{
    if (!file.existsAsFile())
        return "That file is gone: " + file.getFullPathName();

    if (formats.getNumKnownFormats() == 0)
        formats.registerBasicFormats();
    const auto name = file.getFileName();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr)
        return "Brontal cannot read " + name + ".";
    if (!(reader->sampleRate > 0.0) || reader->numChannels == 0 || reader->lengthInSamples < 1)
        return name + " has no audio in it.";

    const LoadedFile facts{file, reader->sampleRate,
                           static_cast<int>(std::min<unsigned>(reader->numChannels, mostChannels)),
                           context.usableSampleRate()};
    if (isTooLongToLoad(reader->lengthInSamples, facts.channels, facts.fileRate, facts.sessionRate))
        return name + " is too long for the standalone (over " + juce::String(audioLimitMegabytes) + " MB of audio).";

    const int lane = session.editLane();
    const auto load = std::make_shared<Load>(facts, std::move(reader), lane, session.laneAnalysisInput(lane),
                                             session.beginJob(JobStage::Reading, name));
    session.pool.addJob([this, load] {
        try {
            readAndAnalyse(*load);
        } catch (const std::bad_alloc&) {
            load->audio.reset();
        }
        context.postLocked([this, load] { apply(*load); });
    });
    return {};
}

void FileLoader::readAndAnalyse(Load& load)
{
    auto& job = *load.job;
    const auto reader = std::move(load.reader);
    juce::AudioBuffer<float> audio(load.facts.channels, static_cast<int>(reader->lengthInSamples));
    if (!readWhole(*reader, audio, job))
        return;

    const double rate = load.facts.sessionRate;
    if (juce::AudioBuffer<float> converted;
        dsp::resampleWholeBuffer(audio, load.facts.fileRate, rate, converted, &job.cancel))
        audio = std::move(converted);
    if (audio.getNumSamples() == 0)
        return;

    load.audio = std::make_shared<juce::AudioBuffer<float>>(std::move(audio));
    job.enter(JobStage::Analysing);
    map::renderLanePreChainFromBuffer(*load.audio, rate, rate, load.lane, load.input,
                                      {.cancel = &job.cancel, .progress = [&job](double done) { job.progress = done; }},
                                      load.analysis);
}

void FileLoader::apply(Load& load)
{
    if (!session.endJob(load.job))
        return;

    const auto result = load.job->cancel ? Result::Cancelled : load.audio ? Result::Installed : Result::Unreadable;
    if (result == Result::Installed) {
        install(load);
        commitAnalysis(load.analysis);
    }
    onLoadEnded(result);
}

void FileLoader::install(Load& load)
{
    auto& trackMap = context.map;
    {
        const juce::ScopedLock audio(context.audioLock());
        context.engine.resetTransport();
        context.engine.captureFeed().clearLaneMarks();
        context.auditionCache.invalidate();
        trackMap.ingestLiveHits();
        session.player.install(std::move(load.audio));
    }
    session.loaded = load.facts;

    // The edits stay: they find their hits again when this is the file that they were made on.
    auto edits = std::move(trackMap.store.trackMap.edits);
    trackMap.setTimelineLength(session.length());
    trackMap.finishing.cancelLaneJobs(true);
    map::clearTrackSide(trackMap.store);
    trackMap.store.trackMap.edits = std::move(edits);
    trackMap.resetAnalysis();
}

void FileLoader::commitAnalysis(const map::PreChainResult& analysis)
{
    auto& trackMap = context.map;
    const int tag = trackMap.store.trackMap.passOption + 1;
    const auto request = map::queueLaneRange(trackMap, session.editLane(), {0, session.length()});
    map::applyLaneResults(trackMap, request, analysis.lanes, tag, analysis.windowRing.get());
    trackMap.layout.setDocumentSpans({});
    map::stampAndReanchor(trackMap, tag);
    session.loaded.analysed = true;
    session.publishTrackMap();
}

} // namespace bt6
