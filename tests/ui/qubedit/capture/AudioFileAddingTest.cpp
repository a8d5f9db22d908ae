/*
 * Checks how audio files become samples of the edited set, using real WAV files rendered into a
 * scratch folder. Each call reports how many samples it added; a file that is already in the set
 * adds none and is remembered until its notice is taken.
 */
#include "ui/qubedit/capture/AudioFileAdding.h"

#include "drums/Sets.h"
#include "drums/Track.h"
#include "import/AudioFileReader.h"
#include "support/PrivateHome.h"
#include "support/gui/DiskAudioFiles.h"

#include <gmock/gmock.h>

namespace bt6::ui::qubedit {
namespace {

using testing::ElementsAre;

// adding is built from view and deps, so both are declared first. The reader is put into deps
// afterwards, in SetUp, so adding has to look it up when a file is added.
struct AddingFiles : testing::Test {
    logic::QubEditViewModel view;
    QubEditDeps deps;
    AudioFileAdding adding{view, deps};

    void SetUp() override
    {
        view.startNew();
        deps.audioFiles = std::make_shared<test::DiskAudioFiles>();
    }

    static std::string snareFile(const std::string& name, int strokes)
    {
        // The track is rendered and written at the same rate; differing rates would change the
        // length and pitch of the strokes.
        const auto track =
            drums::renderTrack(drums::pulse({.drum = drums::Drum::Snare, .force = 0.6f}, strokes, 0.6), 48000);
        return drums::writeWav(test::scratchPath(name), track.mix, 48000);
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& sample : view.model.samples)
            out.push_back(sample.name);
        return out;
    }
};

TEST_F(AddingFiles, SamplesAreNamedAfterTheFileAloneAndRepeatsAreNoticed)
{
    const std::string path = snareFile("Snare Hits.wav", 4);
    // The path must contain a folder, or the names below would not prove that it is stripped.
    ASSERT_NE(path.find('/'), std::string::npos);
    EXPECT_EQ(adding.addAudioFile(path, true), 4);
    EXPECT_THAT(names(), ElementsAre("Snare Hits 1", "Snare Hits 2", "Snare Hits 3", "Snare Hits 4"));
    EXPECT_GT(adding.lastHitEnd(), 0);

    EXPECT_EQ(adding.addAudioFile(path, true), 0);
    EXPECT_THAT(adding.duplicates(), ElementsAre("Snare Hits.wav"));
    // Taking the notice also empties the list, so the same repeat is not reported twice.
    const UserMessage notice = adding.takeDuplicateNotice();
    EXPECT_EQ(notice.title, "Already in this QUB");
    EXPECT_EQ(notice.body, "Snare Hits.wav is already in this QUB, so it was not added again.");
    EXPECT_TRUE(adding.duplicates().empty());
}

TEST_F(AddingFiles, UnsplitAFileIsOneSampleOnTheShownArticulation)
{
    ASSERT_TRUE(view.model.addArticulation("Rim"));
    // Articulation 1 is the one just added. The filter's layer of -1 is no place for a sample,
    // which ends up on layer 0.
    view.model.setViewFilter({.layer = -1, .articulation = 1});
    EXPECT_EQ(adding.addAudioFile(snareFile("Rim Take.wav", 2), false), 1);
    ASSERT_EQ(view.model.samples.size(), 1u);
    EXPECT_EQ(view.model.samples[0].name, "Rim Take");
    EXPECT_EQ(view.model.samples[0].articulation, 1);
    EXPECT_EQ(view.model.samples[0].layer, 0);
}

TEST_F(AddingFiles, WhatCannotBeReadAddsNothingAndIsNoDuplicate)
{
    EXPECT_EQ(adding.addAudioFile(test::scratchPath("missing.wav"), true), 0);
    // This file exists and decodes, but a second of silence has no stroke to cut out.
    const std::string silent =
        drums::writeWav(test::scratchPath("Silence.wav"), std::vector<float>(48000, 0.0f), 48000);
    EXPECT_EQ(adding.addAudioFile(silent, true), 0);
    EXPECT_TRUE(adding.duplicates().empty());
    QubEditDeps none;
    AudioFileAdding without(view, none);
    // The file itself is good, so the 0 comes from the empty deps.
    EXPECT_EQ(without.addAudioFile(snareFile("Snare.wav", 1), true), 0) << "no decoder";
}

} // namespace
} // namespace bt6::ui::qubedit
