/*
 * Follows recorded or synthesised drum hits through the import into a .qub set: trimming,
 * measuring the attack, sorting hits into dynamic bands, then naming and writing the file. Some
 * tests run the whole way and load the set again, others call a single stage with made-up numbers.
 * The Drop tests start from file paths, as when files are dropped on a lane, and cover unreadable
 * files, names already taken and a write that fails.
 */
#include "drums/Sets.h"
#include "format/Qub6File.h"
#include "import/AudioFileReader.h"
#include "import/DropImport.h"
#include "import/DynamicsPlacement.h"
#include "import/QubImport.h"
#include "platform/PathText.h"
#include "sources/preview/PreviewDecoding.h"
#include "support/FileSizeLimit.h"
#include "support/PrivateHome.h"
#include "support/Results.h"
#include "support/Signals.h"

#include <gmock/gmock.h>

#include <fstream>

namespace bt6::test {
namespace {

using namespace lib;
using testing::ElementsAre;

// Creating a folder that exists is no error and does not clear it, so a second call in one test
// finds the earlier files still there.
std::string emptyFolder()
{
    std::filesystem::create_directory(scratchPath("out"));
    return scratchPath("out");
}

// The lead-in is silence in frames ahead of the hit, which gives trimming a known place to find.
ImportItem hit(const std::string& name, float force, std::size_t leadIn = 0)
{
    Signal audio = drums::render({.force = force}, 44100.0);
    audio.insert(audio.begin(), leadIn, 0.0f);
    return {WavData::fromFloat(audio, 1, 44100, 24), name};
}

TEST(Import, SortsRecordedSnareHitsByForceInWhateverOrderTheyCome)
{
    // Three snares of Debian's hydrogen-drumkits, each from its softest hit to its hardest.
    const std::string kits = "/usr/share/hydrogen/data/drumkits/";
    std::vector<ImportItem> rising;
    for (const char* snare : {"jsnare_0", "rsnare_0"})
        for (const char force : {'1', '2', '3', '4', '5'})
            rising.push_back(
                {valueOf(core::readAudioFile(kits + "Millo_MultiLayered2/" + snare + force + ".flac")), ""});
    for (const char* force : {"Softest", "Hardest"})
        rising.push_back({valueOf(core::readAudioFile(kits + "The Black Pearl 1.0/PearlSnare-" + force + ".wav")), ""});

    std::vector<std::vector<int>> bandsOfEachOrder;
    // Twelve hits with a stride of 5 go to slots 0, 5, 10, 3, 8 and so on. Since 5 and 12 share no
    // factor, each slot is filled exactly once.
    for (const std::size_t stride : {1, 5}) {
        std::vector<ImportItem> items(rising.size());
        for (std::size_t i = 0; i < rising.size(); ++i)
            items[i * stride % items.size()] = rising[i];
        // The slash in the stem must not be taken for a folder; it becomes a dash in the file
        // name.
        const std::string path = valueOf(writeImportedQub(items, emptyFolder(), {.fileStem = "a/b"}));
        ASSERT_EQ(fs::fileName(path), "a-b.qub");
        const auto instrument = drums::loadInstrument(path);
        EXPECT_TRUE(instrument->layers.hasRoundRobin);

        auto& bands = bandsOfEachOrder.emplace_back();
        for (std::size_t i = 0; i < rising.size(); ++i) {
            // The same sum as above finds where this hit was put, so bands are listed from soft to
            // hard for both orders and can be compared directly. Places count from 0, while sample
            // ids count from 1.
            const std::size_t sample = i * stride % items.size();
            bands.push_back(instrument->places[sample].band);
            EXPECT_EQ(valueOf(decodeQubSample(path, {-1, static_cast<int>(sample) + 1}, editingBudgetBytes,
                                              DecodeMode::Complete))
                          .samples,
                      rising[i].audio.toFloat());
        }
        EXPECT_TRUE(std::ranges::is_sorted(instrument->layers.impulses));
    }

    // The twelve bands are five, five and two hits of three snares. Neighbours may share a band,
    // but each snare's softest hit must end up below its hardest.
    const std::span<const int> bands = bandsOfEachOrder[0];
    EXPECT_EQ(bandsOfEachOrder[0], bandsOfEachOrder[1]);
    for (const auto snare : {bands.first(5), bands.subspan(5, 5), bands.last(2)}) {
        EXPECT_TRUE(std::ranges::is_sorted(snare)) << testing::PrintToString(bands);
        EXPECT_LT(snare.front(), snare.back()) << testing::PrintToString(bands);
    }
}

TEST(Import, TakesOfOneStrengthBecomeRoundRobinsAndRoomsKeepTheirDelay)
{
    // In the checks below, cells are given by band and articulation, and items by ids from 1.
    // Forces 1.0 and 0.97 are close enough to share band 4 as round robins.
    const ImportItem items[]{hit("Snare 1", 1.0f, 1000), hit("Snare 2", 0.0f),   hit("Snare 3", 0.97f),
                             hit("Snare 4", 0.75f),       hit("Snare Rim", 0.1f), hit("Snare 1 Room", 0.1f, 1400)};
    const fmt::SetDraft set = valueOf(buildQubModel(items, {}));
    const auto instrument = drums::makeInstrument(set);

    EXPECT_THAT(instrument->layers.cell(1, 1), ElementsAre(2));
    EXPECT_THAT(instrument->layers.cell(2, 1), ElementsAre(4));
    EXPECT_THAT(instrument->layers.cell(4, 1), ElementsAre(1, 3));
    EXPECT_THAT(instrument->layers.cell(4, 2), ElementsAre(5)) << "the hardest of its own articulation";
    EXPECT_EQ(instrument->articulationNames[1], "Rim");
    EXPECT_EQ(instrument->roomLinks.linked(1, 1), 6);
    // The room sample is as quiet as force 0.1 makes it, yet it takes the band of the close hit
    // that it is linked to.
    EXPECT_EQ(instrument->places[5].band, 4);
    EXPECT_NEAR(*set.model.samples[0].playback_start, 1000, 2);
    // The room's own sound starts at 1400, but it plays from the close hit's start near 1000.
    // Trimmed by itself it would lose the 400 frames by which it lags.
    EXPECT_EQ(set.model.samples[5].playback_start, set.model.samples[0].playback_start);

    // Without the plain snares, Rim is the first articulation and gets id 1. With trimming off, no
    // end is stored.
    const auto rimsOnly = valueOf(buildQubModel(std::span(items).subspan(4, 1), {.autoTrim = {.enabled = false}}));
    EXPECT_EQ(rimsOnly.model.samples[0].articulation_id, 1u);
    EXPECT_FALSE(rimsOnly.model.samples[0].playback_end);
}

TEST(Import, TrimsToTheThresholdsPlusATail)
{
    // 2000 values are 1000 stereo frames. The value in frame 100 is too weak to start the range,
    // and the one in the right channel of frame 200 does start it. Frame 500 is the last one above
    // the end threshold: 500 + 1 + 80 frames of tail, 10 ms at 8 kHz, give 581. At 96 kHz the tail
    // would pass the end and stops at 1000. When nothing reaches the start threshold, the whole
    // range is kept.
    Signal stereo(2000);
    stereo[2 * 100] = 0.0009f;
    stereo[2 * 200 + 1] = -0.002f;
    stereo[2 * 500] = 0.0001f;
    EXPECT_EQ(trim::findAudibleRange(stereo, 2, 8000, {}), (trim::FrameRange{200, 581}));
    EXPECT_EQ(trim::findAudibleRange(stereo, 2, 96000, {}), (trim::FrameRange{200, 1000}));
    EXPECT_EQ(trim::findAudibleRange(stereo, 2, 8000, {-20, -90}), (trim::FrameRange{0, 1000}));
}

TEST(Import, AStoredAnalysisHoldsUntilTheAudioOrItsRegionChanges)
{
    const Signal tone = delayed(sine(9000, 1000.0, 48000.0, 0.5f), 300);
    Signal inverted = tone;
    std::ranges::transform(tone, inverted.begin(), std::negate{});
    // The channels are opposite in sign, so adding them up would give silence. A sine of amplitude
    // 0.5 has an RMS of 0.354, which is -9.03 dB. The position counts from the start of the audio
    // and not from the region's start at 100.
    const Analysis analysis = measureAttack(stream::interleave({tone, inverted}), 2, 48000, {100, 9000});
    EXPECT_NEAR(analysis.level, -9.03, 0.02);
    EXPECT_NEAR(analysis.position, 301, 1);
    // A callback that answers true breaks off the measurement, which is then marked as failed.
    EXPECT_TRUE(measureAttack(tone, 1, 48000, {0, 9000}, [] { return true; }).failed);

    fmt::SmplEntry entry{.frames = 9000, .plain_hash = fmt::Digest128{1}};
    writeAnalysisKey(entry, analysis);
    EXPECT_EQ(readAnalysisKey(entry),
              (Analysis{.measured = true, .hasLevel = true, .level = analysis.level, .position = analysis.position}));
    entry.playback_end = 8999;
    EXPECT_FALSE(readAnalysisKey(entry).measured);

    // Silence is stored as measured but without a level, which differs from not having been
    // measured.
    writeAnalysisKey(entry, measureAttack(Signal(100), 1, 48000, {0, 100}));
    EXPECT_EQ(readAnalysisKey(entry), Analysis{.measured = true});
    entry.plain_hash = fmt::Digest128{2};
    EXPECT_FALSE(readAnalysisKey(entry).measured);
}

TEST(Import, PlacementFollowsTheAmplitudeRatioAndLeavesLockedAndSilentSamplesAlone)
{
    const auto at = [](double db) { return Analysis{.measured = true, .hasLevel = true, .level = db}; };
    // Half the hardest's amplitude, 6.02 dB below it, stands at 63.5 on the scale of 0 to 127.
    const libimport::DynamicsRow rows[]{{1, 0, 2, at(-10)},
                                        {2, 0, 2, at(-16.1)},
                                        {3, 0, 0, at(-15.9)},
                                        {4, 0, 2, at(-60), true},
                                        {5, 0, 1, {.measured = true}}};
    using P = libimport::Placement;
    // Against the loudest at -10 dB, -16.1 dB stands at 62.9, just under 64, and goes to band 0;
    // -15.9 dB stands at 64.4 and goes to band 1. The flag tells whether the band differs from the
    // one in the row. The locked row and the one without a level keep theirs.
    EXPECT_THAT(libimport::placeDynamics(rows, std::array{64, 100}),
                ElementsAre(P{2, false}, P{0, true}, P{1, true}, P{2, false}, P{1, false}));
}

TEST(Drop, ImportsWhatIsReadableAndReplacesNoSet)
{
    const std::string bad = scratchPath("Snare 00.wav"), folder = emptyFolder();
    std::ofstream(bad) << "not audio";
    const std::string first = drums::writeWav(scratchPath("Snare 01.wav"), hit("", 0.3f).audio);
    const std::string second = drums::writeWav(scratchPath("Snare 02.wav"), hit("", 0.9f).audio);

    // The files are passed out of order with the unreadable one between them; it is counted and
    // left out, and the sources are listed from first to second.
    const auto build = core::buildDropQub({second, bad, first}, folder, {});
    EXPECT_EQ(build.path, folder + "/Snare.qub");
    EXPECT_EQ(build.unreadableCount, 1);
    EXPECT_THAT(build.sourceFiles, ElementsAre(first, second));
    // Snare.qub exists by now, so the next set gets a number instead of replacing it.
    EXPECT_EQ(core::buildDropQub({first, second}, folder, {}).path, folder + "/Snare 2.qub");
    EXPECT_EQ(drums::loadInstrument(build.path)->sampleCount, 2);

    const auto nothing = core::buildDropQub({bad}, folder, {});
    EXPECT_EQ(nothing.error, "no readable audio in the drop");
    EXPECT_EQ(nothing.status, core::ImportFailureKind::NoReadableAudio);
}

using NameAndDrum = std::pair<std::string, std::string>;

/// The set's name and drum type as stored in its file.
NameAndDrum nameAndDrum(const std::string& path)
{
    const auto set = fmt::Qub6File::open(path);
    if (!set)
        return {};
    const auto& mtad = set->model().mtad;
    return {mtad.name.value_or(""), mtad.drum_type.value_or("")};
}

TEST(Drop, ASecondSetIsNamedAsItsFileAndTakesTheLanesDrumWhenTheNamesGiveNone)
{
    const std::string folder = emptyFolder();
    const std::string soft = drums::writeWav(scratchPath("k_soft.wav"), hit("", 0.3f).audio);
    const std::string loud = drums::writeWav(scratchPath("k_loud.wav"), hit("", 0.9f).audio);
    const std::string snare = drums::writeWav(scratchPath("snare_top.wav"), hit("", 0.9f).audio);

    // "k" does not name a drum, so the lane's type is stored.
    const auto first = core::buildDropQub({soft, loud}, folder, {}, lib::DrumType::Kick);
    const auto second = core::buildDropQub({soft, loud}, folder, {}, lib::DrumType::Kick);
    EXPECT_EQ(nameAndDrum(first.path), NameAndDrum("k", "kick"));
    EXPECT_EQ(second.path, folder + "/k 2.qub");
    EXPECT_EQ(nameAndDrum(second.path), NameAndDrum("k 2", "kick"));
    // A file's own name outranks the lane it was dropped on.
    EXPECT_EQ(nameAndDrum(core::buildDropQub({snare}, folder, {}, lib::DrumType::Kick).path).second, "snare");
    EXPECT_EQ(nameAndDrum(core::buildDropQub({soft}, folder, {}).path).second, "") << "no drum is stored";
}

TEST(Drop, AFullDiskLeavesNoPartialSet)
{
    const std::string file = drums::writeWav(scratchPath("Snare.wav"), hit("", 0.9f).audio), folder = emptyFolder();
    // The limit comes after the source file has been written, so that it is the set's file that
    // runs into it.
    const FileSizeLimit fullDisk(10000);
    EXPECT_EQ(core::buildDropQub({file}, folder, {}).status, core::ImportFailureKind::WriteFailed);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

} // namespace
} // namespace bt6::test
