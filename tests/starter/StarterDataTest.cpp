/*
 * Checks the sounds that ship with the program by loading them through the same library, editor
 * and reverb code that the program's data goes through. The set tests first have the library
 * create a folder and then inspect the copies in it, including what happens when the user deletes
 * or replaces files. The reverb test measures impulse responses with decaySeconds and gainDb, and
 * the last test checks the timing and level of the drum synthesizer's strokes.
 */
#include "drums/Sets.h"
#include "drums/Track.h"
#include "dsp/reverb/ConvolutionReverb.h"
#include "library/folders/LibraryFolders.h"
#include "library/folders/StarterSounds.h"
#include "library/reverb/LaneReverbSources.h"
#include "support/PrivateHome.h"
#include "support/Signals.h"
#include "ui/qubedit/logic/QubEditViewModel.h"

#include <gtest/gtest.h>

namespace bt6::test {
namespace {

/// Three times the time in which the energy still to come falls from -5 dB to -25 dB.
double decaySeconds(const Signal& response, double rate)
{
    // The squared RMS times the length gives back the sum of squares, the energy from which the
    // loop takes away tap by tap.
    const double total = std::pow(rms(response), 2) * response.size();
    double left = total;
    std::size_t frames = 0;
    for (const float tap : response) {
        left -= tap * tap;
        // The comparison adds 1 for a frame inside the window and 0 otherwise. Energies need 10 dB
        // per power of ten, so -5 dB is 10^-0.5 and -25 dB is 10^-2.5.
        frames += left < total * std::pow(10.0, -0.5) && left > total * std::pow(10.0, -2.5);
    }
    // A fall of 20 dB times three stands for the usual 60 dB: 4800 counted frames at 48 kHz are
    // 0.1 s, which gives 0.3 s.
    return 3.0 * frames / rate;
}

/// Of noise that passes through the reverb.
double gainDb(const Signal& response)
{
    // White noise gains as much power as the response has energy, which is its mean square times
    // its length. An RMS of -60 dB over 48000 taps gives -60 + 46.8 = -13.2 dB before the reverb's
    // own factor, an amplitude and therefore taken with 20 log10.
    return rmsDb(response) + 10.0 * std::log10(response.size()) +
           20.0 * std::log10(reverb::ConvolutionReverb::impulseGain);
}

TEST(StarterData, TheFirstStartGivesEveryLaneAPlayableSet)
{
    ASSERT_TRUE(lib::createDefaultQubFolder());
    const juce::File folder = lib::defaultQubFolder();
    using enum lib::DrumType;
    const std::tuple<const char*, lib::DrumType, int> sets[]{
        {"Bass Drums/Starter Kick.qub", Kick, 1}, {"Snare Drums/Starter Snare.qub", Snare, 1},
        {"Hi-Hats/Starter Hi-Hat.qub", HiHat, 4}, {"Toms/Starter Toms.qub", Tom, 3},
        {"Cymbals/Starter Ride.qub", Cymbal, 1},  {"Cymbals/Starter Crash.qub", Cymbal, 1}};
    for (const auto& [name, type, articulations] : sets) {
        SCOPED_TRACE(name);
        const auto set = drums::loadInstrument(folder.getChildFile(name).getFullPathName().toStdString());
        EXPECT_EQ(set->drumType, type);
        // Bit 3 marks the fourth hi-hat articulation as the pedal's; the other drum types must
        // have no bit set.
        EXPECT_EQ(set->layers.pedalMask, type == HiHat ? 0b1000 : 0);
        ASSERT_EQ(set->layers.layerCount(), articulations);
        ASSERT_GE(set->layers.bandCount, 4);
        for (int articulation = 1; articulation <= articulations; ++articulation) {
            for (int band = 1; band <= set->layers.bandCount; ++band) {
                const auto takes = set->layers.cell(band, articulation);
                // Must stop the test when it fails, because the next check reads the first two
                // takes.
                ASSERT_GE(takes.size(), 3u);
                // Take numbers count from 1 and the audio and peak arrays from 0, hence the - 1.
                EXPECT_NE((*set->heads.headAudio)[takes[0] - 1], (*set->heads.headAudio)[takes[1] - 1]);
                for (const int take : takes)
                    EXPECT_LE(set->peaks[take - 1], 0.9001f) << "no louder than the synthesizer's hardest stroke";
            }
        }
    }

    // A folder the user has deleted stays away: the second call succeeds without bringing the toms
    // back.
    ASSERT_TRUE(folder.getChildFile("Toms").deleteRecursively());
    EXPECT_TRUE(lib::createDefaultQubFolder());
    EXPECT_FALSE(folder.getChildFile("Toms").exists());
}

/// A first start without the starter sets (an incomplete copy of the program) leaves an empty folder; the sets come
/// in on the first start that has them, and from then on the folder is the user's again.
TEST(StarterData, SetsMissingAtTheFirstStartComeWhenTheyAreThere)
{
    const juce::File shipped = lib::factoryMorphFolder().getSiblingFile("Qub Files");
    const juce::File folder(scratchPath("Qub Files"));
    const juce::File kick = folder.getChildFile("Bass Drums/Starter Kick.qub");

    // The source folder does not exist here, yet the call has to succeed and leave the sets for a
    // later start.
    ASSERT_TRUE(lib::createQubFolder(folder, shipped.getSiblingFile("Not Shipped")));
    EXPECT_FALSE(kick.exists());
    // One file has a name of its own and the other the name of a shipped set, so the copy that
    // follows must neither clear the folder nor overwrite what it finds.
    for (const char* own : {"Bass Drums/Own Kick.qub", "Snare Drums/Starter Snare.qub"}) {
        ASSERT_TRUE(folder.getChildFile(own).getParentDirectory().createDirectory());
        ASSERT_TRUE(folder.getChildFile(own).replaceWithText("the user's"));
    }

    ASSERT_TRUE(lib::createQubFolder(folder, shipped));
    EXPECT_EQ(kick.getSize(), shipped.getChildFile("Bass Drums/Starter Kick.qub").getSize());
    EXPECT_TRUE(folder.getChildFile("Toms/Starter Toms.qub").existsAsFile());
    EXPECT_EQ(folder.getChildFile("Bass Drums/Own Kick.qub").loadFileAsString(), "the user's");
    EXPECT_EQ(folder.getChildFile("Snare Drums/Starter Snare.qub").loadFileAsString(), "the user's");

    // The sets have arrived by now, so a missing kick means that the user removed it, even though
    // the source still has one.
    ASSERT_TRUE(kick.deleteFile());
    EXPECT_TRUE(lib::createQubFolder(folder, shipped));
    EXPECT_FALSE(kick.exists());
}

/// Each band's takes are the set's own: the set editor measures them and finds nothing for AUTO-SORT to move.
TEST(StarterData, TheSetEditorsAutoSortKeepsEveryBandAsShipped)
{
    ASSERT_TRUE(lib::createDefaultQubFolder());
    for (const char* name : {"Bass Drums/Starter Kick.qub", "Snare Drums/Starter Snare.qub", "Hi-Hats/Starter Hi-Hat.qub",
                             "Toms/Starter Toms.qub", "Cymbals/Starter Ride.qub", "Cymbals/Starter Crash.qub"}) {
        SCOPED_TRACE(name);
        ui::qubedit::logic::QubEditViewModel view;
        ASSERT_TRUE(view.openFile(lib::defaultQubFolder().getChildFile(name).getFullPathName().toStdString(), {}));
        // The steps depend on each other: the job measures the takes, applyAnalysis brings the
        // results into the model, and refreshIndex comes before the suggestions are read. The job
        // runs right here, so its results are ready on the next line.
        auto job = view.prepareAnalysis();
        job.run({}, {});
        ASSERT_GT(view.applyAnalysis(job), 0);
        view.model.refreshIndex();
        // Without this check an empty list would let the loop below pass with nothing compared.
        ASSERT_FALSE(view.model.sortSuggestions.empty());
        for (const auto& [uid, placement] : view.model.sortSuggestions)
            EXPECT_FALSE(placement.apply) << view.model.findSample(uid)->name;
        EXPECT_FALSE(view.model.applyAutoSort(false));
    }
}

TEST(StarterData, EveryLaneHasAReverbOfItsKindAndAMorphBank)
{
    reverb::LaneReverbSources sources;
    sources.prepare(48000, {});
    // Shortest and longest decay in seconds, one pair per lane in lane order.
    const core::PerLane<std::pair<double, double>> expectedDecay{
        {{0.4, 0.8}, {1.1, 1.8}, {0.2, 0.4}, {0.4, 0.8}, {2.5, 4.0}, {1.5, 2.4}}};
    for (int lane = 0; lane < core::laneCount; ++lane) {
        const auto& [left, right] = *sources.irState(lane).data;
        EXPECT_GT(decaySeconds(left, 48000.0), expectedDecay[lane].first) << lane;
        EXPECT_LT(decaySeconds(left, 48000.0), expectedDecay[lane].second) << lane;
        EXPECT_NEAR(gainDb(left), -6.0, 3.0) << lane;
        // The difference of two unrelated signals of equal power has twice that power, and 10
        // log10(2) is 3 dB. Equal sides would give a far lower value.
        EXPECT_NEAR(errorDb(left, right), 3.0, 0.5) << "the sides are unrelated";
    }

    const juce::File bank = lib::factoryMorphFolder().getChildFile("Starter Bodies.morph");
    // The loader returns its error as text, so an empty string means success.
    ASSERT_EQ(sources.loadMorphFile(0, bank.getFullPathName().toStdString()), "");
    ASSERT_EQ(sources.morphState(0).bank->items.size(), 4u);
    for (const auto& item : sources.morphState(0).bank->items)
        EXPECT_NEAR(gainDb(item.left), -6.0, 3.0);
}

TEST(DrumSynthesizer, StrokesBeginAtTheStatedOnsets)
{
    for (int drum = 0; drum < drums::drumCount; ++drum) {
        const drums::Track track =
            drums::renderTrack(drums::pulse({static_cast<drums::Drum>(drum), 0.5f}, 2, 3.5), 48000.0);
        // At strength 0.5 the peak lies 15 dB below 0.9, since 20 x 0.75 = 15; that is about 0.16.
        EXPECT_FLOAT_EQ(peak(track.mix), 0.9f * std::pow(10.0f, -0.75f));
        // The 1000 frames before an onset must be digital silence, and within 48 frames, 1 ms at
        // this rate, the stroke must pass 30 percent of the track's peak. An onset that is late or
        // early by more than that fails one of the two.
        for (const std::int64_t onset : track.onsets()) {
            EXPECT_EQ(peak(std::span(track.mix).subspan(onset - 1000, 1000)), 0.0f) << drum;
            EXPECT_GT(peak(std::span(track.mix).subspan(onset, 48)), 0.3f * peak(track.mix)) << drum;
        }
    }
}

} // namespace
} // namespace bt6::test
