#include "processor/standalone/FileLoader.h"

#include "core/Utf8.h"
#include "dsp/detect/TrackerRecords.h"
#include "dsp/resample/WholeBufferConversion.h"
#include "import/AudioFileReader.h"
#include "map/analysis/LaneCommit.h"
#include "map/rate/MapConversion.h"
#include "map/session/StoreTransforms.h"
#include "processor/session/SavedTrackMap.h"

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

/// Edits kept while the session ran at another rate, carried to the map's rate as the map's own were carried.
void carryToRate(std::vector<map::HitEdit>& edits, int fromRate, int toRate)
{
    map::HitMap carried;
    carried.rate = fromRate;
    carried.edits = std::move(edits);
    map::convertHitMap(carried, toRate, 1, 1);
    edits = std::move(carried.edits);
}

} // namespace

juce::String cutFileNotice(const juce::String& name, double secondsPresent)
{
    return name + " is shorter than its header says. It holds " + juce::String(secondsPresent, 1) +
           " s of audio, and that is what was loaded.";
}

juce::String FileLoader::editOwner(const juce::File& file)
{
    return file.getFullPathName() + "\n" + juce::String(file.getSize()) + "\n" +
           juce::String(file.getLastModificationTime().toMilliseconds());
}

bool isTooLongToLoad(std::int64_t frames, int channels, double fileRate, double sessionRate) noexcept
{
    const double longest = static_cast<double>(frames) * std::max(1.0, sessionRate / fileRate);
    return longest * channels * sizeof(float) > audioLimitMegabytes << 20;
}

engine::EnvelopeSettings FileLoader::profileOf(const juce::File& file) const
{
    const auto& present = context.map.store.trackMap.profile();
    const auto owner = editOwner(file);
    // A restored state's profile is its recording's, which is opened again as the program starts.
    if (session.loaded.file == juce::File() || owner == session.recording)
        return present;
    if (const auto kept = editsOfOtherFiles.find(owner); kept != editsOfOtherFiles.end())
        return kept->second.profile;
    auto fresh = present;
    fresh.threshold = fresh.threshold2 = dsp::defaultThreshold;
    return fresh;
}

juce::String FileLoader::load(const juce::File& file)
{
    const auto name = file.getFileName();
    if (file.isDirectory())
        return name + " is a folder, not an audio file.";
    if (name.getNumBytesAsUTF8() > longestNameBytes)
        return "That file's name is too long to open (over " + juce::String(longestNameBytes) +
               " bytes): " + file.getFullPathName();
    if (!file.existsAsFile())
        return "That file is gone: " + file.getFullPathName();

    const auto path = file.getFullPathName().toStdString();
    auto opened = core::openAudioFile(path);
    if (!opened) {
        if (opened.error().code == fmt::ErrorCode::NoSamples)
            return name + " has no audio in it.";
        const auto reason = core::refusalReason(opened.error(), path);
        return "Brontal cannot read " + name +
               (reason.empty() ? juce::String(": not an audio file") : core::utf8(reason)) + ".";
    }
    auto& reader = opened->reader;
    if (reader->numChannels == 0)
        return name + " has no audio in it.";

    LoadedFile facts{file, reader->sampleRate, static_cast<int>(std::min<unsigned>(reader->numChannels, mostChannels)),
                     context.usableSampleRate()};
    if (isTooLongToLoad(reader->lengthInSamples, facts.channels, facts.fileRate, facts.sessionRate))
        return name + " is too long for the standalone (over " + juce::String(audioLimitMegabytes) + " MB of audio).";
    if (opened->isCut())
        facts.notice = cutFileNotice(name, static_cast<double>(opened->frames) / facts.fileRate);

    const int lane = session.editLane();
    const auto profile = profileOf(file);
    const auto load = std::make_shared<Load>(std::move(facts), std::move(reader), lane, profile,
                                             session.laneAnalysisInput(lane, profile),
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
    load.fingerprint = SavedTrackMap::fingerprintOf(*load.audio, static_cast<int>(rate));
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
    // The audio device changed its rate while the file was read: it is read again at the one the session has now.
    if (result == Result::Installed && load.facts.sessionRate != context.usableSampleRate() &&
        this->load(load.facts.file).isEmpty())
        return;
    if (result == Result::Installed) {
        install(load);
        commitAnalysis(load.analysis, load.restored);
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
    // Edits belong to the audio that they were made on: the file that goes keeps its own for when it comes back, and
    // the one that comes brings back its own or starts with none, on the lane that it comes to, since the user may
    // have moved the track to another lane in between. A restored state names no file, only the length of the track
    // that its edits were made on and the signature of its audio. Kit mode's edits go the same way, and find their
    // hits again once the kit has been split anew.
    auto& edits = trackMap.store.trackMap.edits;
    auto& kitEdits = trackMap.store.kitMap.edits;
    const int lane = session.editLane();
    KeptEdits own;
    bool restoredRecording = false;
    if (session.loaded.file == juce::File()) {
        if (SavedTrackMap::fitsTrackLength(trackMap.store.trackMap.timelineLength, session.length()) &&
            !SavedTrackMap::soundsOtherwise(trackMap.store.fingerprint, load.fingerprint)) {
            restoredRecording = true;
            own.edits = std::move(edits);
            own.kitEdits = std::move(kitEdits);
            const auto hits = trackMap.store.trackMap.hitsIn(lane);
            load.restored.assign(hits.begin(), hits.end());
        }
    } else {
        editsOfOtherFiles.insert_or_assign(session.recording,
                                           KeptEdits{lane, trackMap.store.trackMap.rate, std::move(edits),
                                                     std::move(kitEdits), trackMap.store.trackMap.profile()});
    }
    session.recording = editOwner(load.facts.file);
    if (const auto kept = editsOfOtherFiles.find(session.recording); kept != editsOfOtherFiles.end()) {
        own = std::move(kept->second);
        for (auto& edit : own.edits)
            if (edit.lane == own.lane)
                edit.lane = static_cast<std::uint8_t>(lane);
        for (auto* list : {&own.edits, &own.kitEdits})
            carryToRate(*list, own.rate, trackMap.store.trackMap.rate);
        editsOfOtherFiles.erase(kept);
    }
    // A polarity found on one recording says nothing of another, which may have been miked or wired the other way;
    // a restored state's decisions belong to the recording it was saved with.
    if (!restoredRecording)
        forgetInputPolarities();
    session.loaded = load.facts;
    ++session.filesInstalled;

    trackMap.setTimelineLength(session.length());
    trackMap.finishing.cancelLaneJobs(true);
    map::clearTrackSide(trackMap.store);
    edits = std::move(own.edits);
    trackMap.resetAnalysis();
    kitEdits = std::move(own.kitEdits);
    trackMap.store.trackMap.profile() = load.profile;
    session.loadout.mapLink.applyEnvelopeSettings();
}

void FileLoader::forgetInputPolarities()
{
    auto& retained = context.retainedState;
    retained.lanePhases.lanes = {};
    retained.slotPhases.rows.clear();
    for (int lane = 0; lane < core::laneCount; ++lane) {
        auto& playing = context.engine.lane(lane);
        playing.chain.polarity.publish(std::nullopt);
        playing.stack.forEachChain([](int, engine::SlotChain& slot) { slot.chain.polarity.publish(std::nullopt); });
    }
}

void FileLoader::commitAnalysis(const map::PreChainResult& analysis, std::span<const map::Hit> restored)
{
    auto& trackMap = context.map;
    const int tag = trackMap.store.trackMap.passOption + 1;
    const int lane = session.editLane();
    const auto request = map::queueLaneRange(trackMap, lane, {0, session.length()});
    map::applyLaneResults(trackMap, request, analysis.lanes, tag, analysis.windowRing.get());
    // A hit that the analysis finds again as the session saved it plays where it was placed then. Measured again
    // together with different neighbours, its alignment could come out another way.
    for (const map::Hit& old : restored) {
        map::Hit* hit = trackMap.store.trackMap.findHitAt(lane, old.position);
        if (hit && old.cachedLayer != 0 && hit->onsetIndex == old.onsetIndex && hit->velocity == old.velocity &&
            hit->strength == old.strength)
            hit->takeAlignment(old);
    }
    trackMap.layout.setDocumentSpans({});
    map::stampAndReanchor(trackMap, tag);
    session.loaded.analysed = true;
    session.publishTrackMap();
}

} // namespace bt6
