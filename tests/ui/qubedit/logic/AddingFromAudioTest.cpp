/*
 * Checks the path from raw audio to named samples in a set: a clip is judged silent, one sound or
 * several hits, converted to the set's rate, compared with the audio already there, then added
 * under a name or number. Most tests render drum strokes, add them through a freshly started view
 * model and read back the live names, the undo steps and the output parameters. Adding the same
 * audio a second time shows what counts as a duplicate. The last two tests cover cutting a clip
 * with fades and the text of zoom factors.
 */
#include "ui/qubedit/logic/ClipAnalysis.h"
#include "ui/qubedit/logic/NameRules.h"
#include "ui/qubedit/logic/QubEditViewModel.h"

#include "drums/Track.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

using namespace bt6;
using namespace bt6::ui::qubedit::logic;
using testing::ElementsAre;

namespace {

constexpr int rate = 48000;

drums::Stroke snare(float force = 0.6f)
{
    return {.drum = drums::Drum::Snare, .force = force};
}

std::vector<float> strokes(int count, double rateHz = rate)
{
    return drums::renderTrack(drums::pulse(snare(), count, 0.6), rateHz).mix;
}

std::vector<std::string> namesOf(const QubEditViewModel& view)
{
    std::vector<std::string> names;
    // The list can also hold samples that are no longer live, so each one is checked before its
    // name counts.
    for (const Sample& sample : view.model.samples)
        if (view.model.isLive(sample.uid))
            names.push_back(sample.name);
    return names;
}

std::vector<std::string> undoSteps(const QubEditViewModel& view)
{
    // The oldest step comes first: the one-sound test below finds the addition at the front and
    // the change of bounds after it.
    std::vector<std::string> steps;
    for (const auto& entry : view.model.history.undoList())
        steps.push_back(entry.command->name());
    return steps;
}

/// Samples of these rates and names, with distinct audio.
void addSamples(QubEditViewModel& view, const std::vector<std::pair<std::string, int>>& samples)
{
    float level = 0.1f;
    for (const auto& [name, sampleRate] : samples) {
        ASSERT_NE(view.addSampleFromPcm(name, std::vector<float>(64, level), 1, sampleRate, level, 0, 0, {}), 0u);
        level += 0.05f;
    }
}

} // namespace

TEST(AddingFromAudio, AClipIsSilentOneSoundOrHits)
{
    const std::vector<float> silence(48000, 0.0f);
    EXPECT_EQ(analyseClip(silence, 1, rate).kind, ClipKind::Silent);
    // With a channel count of zero the clip counts as silent, although the audio holds four
    // strokes.
    EXPECT_EQ(analyseClip(strokes(4), 0, rate).kind, ClipKind::Silent);
    EXPECT_EQ(analyseClip(strokes(1), 1, rate).kind, ClipKind::OneSound);
    const ClipAnalysis four = analyseClip(strokes(4), 1, rate);
    EXPECT_EQ(four.kind, ClipKind::Hits);
    EXPECT_EQ(four.hits.size(), 4u);

    // Stereo is judged on its channel mean.
    std::vector<float> stereo;
    // The right channel is inverted at half strength, so the mean of v and -0.5v is 0.25v. The
    // hits must still be found at a quarter of their level.
    for (const float v : strokes(4))
        stereo.insert(stereo.end(), {v, -v * 0.5f});
    EXPECT_EQ(analyseClip(stereo, 2, rate).hits.size(), 4u);
    // Samples are interleaved: the frames (1, 0) and (0.5, 0.5) both average to 0.5.
    EXPECT_THAT(mixToMono(std::vector<float>{1.0f, 0.0f, 0.5f, 0.5f}, 2), ElementsAre(0.5f, 0.5f));
}

TEST(AddingFromAudio, FourSeparatedHitsBecomeFourNumberedSamplesAndAreRefusedTheSecondTime)
{
    QubEditViewModel view;
    view.startNew();
    const std::vector<float> audio = strokes(4);
    std::int64_t lastEnd = 0;
    // Starts at -1 so that the check for 0 proves that the call writes the count, even when it
    // finds no duplicate.
    std::int32_t duplicates = -1;
    EXPECT_EQ(view.addSamplesFromAudio(audio, 1, rate, "Snare Hits", std::nullopt, lastEnd, &duplicates, {}), 4);
    EXPECT_EQ(duplicates, 0);
    EXPECT_THAT(namesOf(view), ElementsAre("Snare Hits 1", "Snare Hits 2", "Snare Hits 3", "Snare Hits 4"));
    EXPECT_THAT(undoSteps(view), ElementsAre("Add sample", "Add sample", "Add sample", "Add sample"));
    EXPECT_GT(lastEnd, static_cast<std::int64_t>(audio.size() * 3 / 4)) << "past the last hit";

    // A separate variable shows that a call which adds nothing reports no end position.
    std::int64_t again = 0;
    EXPECT_EQ(view.addSamplesFromAudio(audio, 1, rate, "Snare Hits", std::nullopt, again, &duplicates, {}), 0);
    EXPECT_EQ(duplicates, 4);
    EXPECT_EQ(again, 0);
    EXPECT_EQ(namesOf(view).size(), 4u);
}

TEST(AddingFromAudio, IdenticalHitsOfOneRecordingAreAllAdded)
{
    const std::vector<float> hit = drums::render(snare(), rate);
    std::vector<float> audio;
    // Every copy follows 12000 frames of silence, which keeps the equal hits apart.
    for (int i = 0; i < 3; ++i) {
        audio.insert(audio.end(), rate / 4, 0.0f);
        audio.insert(audio.end(), hit.begin(), hit.end());
    }
    audio.insert(audio.end(), rate / 4, 0.0f);
    QubEditViewModel view;
    view.startNew();
    std::int64_t lastEnd = 0;
    std::int32_t duplicates = 0;
    // Hits are compared with what the set held before the call, not with each other. Otherwise the
    // second and third would be refused as copies of the first.
    EXPECT_EQ(view.addSamplesFromAudio(audio, 1, rate, "Same", std::nullopt, lastEnd, &duplicates, {}), 3);
    EXPECT_EQ(view.liveSampleHashes().size(), 1u) << "the three are equal";
    EXPECT_EQ(view.addSamplesFromAudio(audio, 1, rate, "Same", std::nullopt, lastEnd, &duplicates, {}), 0);
    EXPECT_EQ(duplicates, 3);
}

TEST(AddingFromAudio, OneSoundIsOneSampleNamedAfterTheFileAndTrimmedToItsAudibleRange)
{
    // Half a second of silence, 24000 frames, lies on either side of the hit. The play range must
    // therefore start at frame 24000 or less than 48 frames (1 ms) later, and end before the audio
    // does.
    std::vector<float> audio(rate / 2, 0.0f);
    const std::vector<float> hit = drums::render(snare(), rate);
    audio.insert(audio.end(), hit.begin(), hit.end());
    audio.insert(audio.end(), rate / 2, 0.0f);
    QubEditViewModel view;
    view.startNew();
    std::int64_t lastEnd = 0;
    std::int32_t duplicates = 0;
    const lib::trim::Thresholds levels{-60, -90};
    EXPECT_EQ(view.addSamplesFromAudio(audio, 1, rate, "Snare", levels, lastEnd, &duplicates, {}), 1);
    ASSERT_THAT(namesOf(view), ElementsAre("Snare"));
    const Sample& sample = view.model.samples.back();
    EXPECT_EQ(sample.frames, audio.size()) << "the audio itself is whole";
    EXPECT_GE(sample.playStart, static_cast<std::uint64_t>(rate / 2)) << "the first frame that reaches -60 dBFS";
    EXPECT_LT(sample.playStart, static_cast<std::uint64_t>(rate / 2 + rate / 1000));
    EXPECT_GT(sample.playEnd, static_cast<std::uint64_t>(rate / 2));
    EXPECT_LT(sample.playEnd, audio.size());
    EXPECT_EQ(undoSteps(view).size(), 2u) << "the sample, then its bounds";
    EXPECT_EQ(undoSteps(view).front(), "Add sample");

    EXPECT_EQ(view.addSamplesFromAudio(audio, 1, rate, "Snare", levels, lastEnd, &duplicates, {}), 0);
    EXPECT_EQ(duplicates, 1);
    bool duplicate = false;
    // Neither the new name nor the missing trim levels make this a new sample: the audio decides.
    EXPECT_FALSE(view.addSingleSample(audio, 1, rate, "Again", std::nullopt, &duplicate, {}));
    EXPECT_TRUE(duplicate);
    // The flag is still true from the call before, so this also shows that the call clears it.
    EXPECT_FALSE(view.addSingleSample(std::vector<float>(4096, 0.0f), 1, rate, "Quiet", std::nullopt, &duplicate, {}));
    EXPECT_FALSE(duplicate) << "silence is no duplicate";
    // A new set has no layer 5, so the sample is refused. The duplicate flag is optional and may
    // be null.
    EXPECT_FALSE(view.addSingleSample(hit, 1, rate, "Nowhere", std::nullopt, nullptr, {.layer = 5}));
    EXPECT_EQ(namesOf(view).size(), 1u);
}

TEST(AddingFromAudio, NewAudioTakesTheSetsMostCommonRate)
{
    QubEditViewModel view;
    view.startNew();
    // The rate goes in as that of the audio and comes out as that of the result.
    std::int32_t convertedRate = 44100;
    EXPECT_EQ(view.commonSampleRate(), 0);
    EXPECT_EQ(view.resampleToSetRate({1.0f, 2.0f}, 1, convertedRate), (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(convertedRate, 44100) << "a set without samples keeps any rate";

    // Two samples at each rate make the tie.
    addSamples(view, {{"a", 44100}, {"b", 48000}, {"c", 48000}, {"d", 44100}});
    EXPECT_EQ(view.commonSampleRate(), 48000) << "a tie goes to the larger rate";
    const std::vector<float> hit = drums::render(snare(), 44100);
    ASSERT_TRUE(view.addSingleSample(hit, 1, 44100, "Converted", std::nullopt, nullptr, {}));
    const Sample& added = view.model.samples.back();
    EXPECT_EQ(added.sampleRate, 48000u);
    // The length grows by 48000 / 44100, so 4410 frames would become about 4800. The tolerance of
    // two frames leaves room for rounding at the ends.
    EXPECT_NEAR(static_cast<double>(added.frames), hit.size() * 48000.0 / 44100.0, 2.0);
    bool duplicate = false;
    EXPECT_FALSE(view.addSingleSample(hit, 1, 44100, "Converted", std::nullopt, &duplicate, {}));
    EXPECT_TRUE(duplicate) << "compared after the conversion";
}

TEST(AddingFromAudio, CapturedHitsAreNumberedOnFromTheLargestNumberInUse)
{
    QubEditViewModel view;
    view.startNew();
    // Only the exact name, a space and a plain number count, here 2 and 10. A trailing letter, the
    // ten-digit number, the longer word and the bare name are all passed over, so the next number
    // is 11.
    addSamples(view, {{"Take 2", rate},
                      {"Take 10", rate},
                      {"Take 30x", rate},
                      {"Take 1234567890", rate},
                      {"Takes 50", rate},
                      {"Take", rate}});
    EXPECT_EQ(view.nextNumberFor("Take"), 11);
    EXPECT_EQ(view.nextNumberFor("Kit"), 1);

    const drums::Track track = drums::renderTrack(drums::pulse(snare(), 3, 0.6), rate);
    const std::vector<std::int64_t> onsets = track.onsets();
    std::int64_t lastEnd = 0;
    // An end frame of -1 sets no limit, so the second and third hits are taken.
    EXPECT_EQ(view.addCapturedHits(track.mix, rate, "Take", onsets[0] + 1, -1, lastEnd, {}), 2)
        << "the first hit starts before the start frame";
    EXPECT_EQ(view.addCapturedHits(track.mix, rate, "Take", 0, onsets[1], lastEnd, {}), 1)
        << "only the first ends before the end frame";
    const auto names = namesOf(view);
    // Numbers follow the order of the calls, not the place in the recording: the first hit was
    // added last and becomes Take 13.
    EXPECT_THAT(std::vector<std::string>(names.end() - 3, names.end()), ElementsAre("Take 11", "Take 12", "Take 13"));
    // The call before added only the first hit, yet the reported end still lies past the third
    // onset.
    EXPECT_GT(lastEnd, onsets[2]);
    // A sample rate of zero adds nothing.
    EXPECT_EQ(view.addCapturedHits(track.mix, 0, "Take", 0, -1, lastEnd, {}), 0);
}

TEST(AddingFromAudio, ACutClipFadesInOverHalfAMillisecondAndOutOverEight)
{
    QubEditViewModel view;
    view.startNew();
    const std::vector<float> ones(40, 1.0f);
    std::int32_t clipRate = 0;
    // At 48000 Hz the fades would take 24 and 384 frames, but each is limited to half of the ten
    // frames cut. Dividing by 6 for five values keeps the ramp off both ends: it runs from 0.067
    // to 0.933.
    const std::vector<float> clip = view.cutClip(ones, 1, rate, 5, 15, clipRate);
    EXPECT_EQ(clipRate, rate);
    ASSERT_EQ(clip.size(), 10u);
    for (int j = 0; j < 5; ++j) {
        EXPECT_NEAR(clip[static_cast<std::size_t>(j)], 0.5 - 0.5 * std::cos(std::numbers::pi * (j + 1) / 6), 1e-6)
            << "fade-in of min(24, 5) values";
        EXPECT_NEAR(clip[static_cast<std::size_t>(5 + j)], 0.5 + 0.5 * std::cos(std::numbers::pi * (j + 1) / 6), 1e-6)
            << "fade-out of min(384, 5) values";
    }
    // Frames 30 to 39 exist, but a range that runs past the end gives silence throughout, at the
    // full length asked for.
    EXPECT_EQ(view.cutClip(ones, 1, rate, 30, 50, clipRate), std::vector<float>(20, 0.0f)) << "past the end: silence";
    // One stereo frame is two values, and half of one frame rounds down to no fade.
    EXPECT_EQ(view.cutClip(ones, 2, rate, 2, 3, clipRate), std::vector<float>(2, 1.0f)) << "one frame has no fades";
}

TEST(AddingFromAudio, ZoomFactorsDropTrailingZeros)
{
    // A whole factor loses its decimal point too, while 1.25 keeps both digits.
    const std::pair<double, const char*> cases[] = {
        {1.0, "1\xC3\x97"}, {1.25, "1.25\xC3\x97"}, {2.5, "2.5\xC3\x97"}, {4.0, "4\xC3\x97"}, {0.5, "0.5\xC3\x97"}};
    for (const auto& [factor, text] : cases)
        EXPECT_EQ(formatFactor(factor), text) << factor;
}
