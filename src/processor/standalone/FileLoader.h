#pragma once

#include "map/analysis/LaneRender.h"
#include "map/hits/Hit.h"
#include "map/hits/HitEdit.h"
#include "processor/standalone/FileSession.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>
#include <span>

namespace bt6 {

/// The most float audio that is held in memory at once.
inline constexpr std::int64_t audioLimitMegabytes = 1536;

/// Whether the audio is too much to hold, as it is or once it has been converted.
bool isTooLongToLoad(std::int64_t frames, int channels, double fileRate, double sessionRate) noexcept;

/// What the user is told when a file's data stops before its header says that it does.
juce::String cutFileNotice(const juce::String& name, double secondsPresent);

/// Reads an audio file into memory at the session's rate, analyses one lane of it and makes it the track. Until that
/// has succeeded the previous file stays. Under the state lock.
class FileLoader {
public:
    enum class Result { Installed, Cancelled, Unreadable };

    explicit FileLoader(FileSession& shared) : session(shared) {}

    /// Empty when the load has begun; otherwise the reason, for the user, and nothing has changed. The file is opened
    /// as every audio file of the program is, and a file that is shorter than its header says loads as long as it is.
    juce::String load(const juce::File&);

    /// Not for a load that another has overtaken.
    std::function<void(Result)> onLoadEnded;

private:
    struct Load {
        LoadedFile facts;
        std::unique_ptr<juce::AudioFormatReader> reader;
        int lane = 0;
        engine::EnvelopeSettings profile; ///< the recording's detection profile, which `input` detects with
        map::AnalysisInput input;
        JobHandle job;

        std::shared_ptr<juce::AudioBuffer<float>> audio = {}; ///< null unless it was read whole
        map::SignalFingerprint fingerprint = {};              ///< of `audio`
        map::PreChainResult analysis = {};
        std::vector<map::Hit> restored = {}; ///< of the lane, when a restored state's hits were found on this track
    };

    static void readAndAnalyse(Load&);
    void apply(Load&);
    void install(Load&);
    void commitAnalysis(const map::PreChainResult&, std::span<const map::Hit> restored);
    /// Leaves every lane and stack slot to find out again which way up the new recording's drums are.
    void forgetInputPolarities();

    /// The same for the same audio: its path, size and time of change.
    static juce::String editOwner(const juce::File&);

    /// What the recording in the file detects with: its own profile when it has been open before, else the present
    /// one with both thresholds following the drum again, since a level set on another recording says nothing of it.
    engine::EnvelopeSettings profileOf(const juce::File&) const;

    /// A file's edits while another file is loaded, the lane that its hits were on then and the rate of their
    /// positions, and the detection profile it had. Kit mode's lanes are the kit's own, so its edits stay on theirs.
    struct KeptEdits {
        int lane = 0;
        int rate = 0;
        std::vector<map::HitEdit> edits;
        std::vector<map::HitEdit> kitEdits;
        engine::EnvelopeSettings profile;
    };

    FileSession& session;
    ProcessorContext& context = session.context;
    std::map<juce::String, KeptEdits> editsOfOtherFiles; ///< of the files loaded before, by owner
};

} // namespace bt6
