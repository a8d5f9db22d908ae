#include "core/Paths.h"
#include "support/ManualClock.h"
#include "support/Results.h"
#include "ui/editor/EditorRig.h"
#include "ui/editor/library/LaneSettingsBytes.h"
#include "ui/shell/pages/EditPage.h"

namespace bt6::test {
namespace {

class FavouriteSetsTest : public EditorRig {
protected:
    ui::editor::LibraryServices& library = editor.libraryServices();
    ui::editor::FavouriteSets& favourites = library.favourites;
    lib::FavoritesTable& table = library.link.client().favorites();

    void setPitch(float semitones)
    {
        params::setValueNotifying(processor->context().parameters, "snare.pitch", semitones);
        processor->timerCallback();
    }

    std::optional<float> rememberedPitch(const lib::Fingerprint& id)
    {
        if (const auto settings = ui::editor::decodeLaneSettings(table.find(id).data))
            for (const auto& [suffix, value] : settings->values)
                if (suffix == "pitch")
                    return value;
        return std::nullopt;
    }

    const juce::File folder = juce::File(scratchPath("Mine"));
};

TEST_F(FavouriteSetsTest, AFavouriteRemembersTheLaneThatPlaysItAndBringsItBack)
{
    // The pane shows where a lane's set lies: no set of the scout's is to take the browser elsewhere meanwhile.
    keepScoutOff(core::Lane::Snare);
    folder.createDirectory();
    const auto mine = folder.getChildFile("mine.qub"), other = folder.getChildFile("other.qub");
    for (const auto& file : {mine, other})
        drums::writeSet(file.getFullPathName().toStdString(), drums::makeSetOf({noise(3000, file == mine ? 1u : 2u)}));
    const auto id = valueOf(lib::fileFingerprint(mine.getFullPathName().toStdString()));
    ASSERT_TRUE(library.places.setBrowsePath(folder.getFullPathName().toStdString(), false));
    ASSERT_TRUE(pumpUntil([&] { return library.link.client().browseState().ready; }));
    EXPECT_EQ(library.link.client().browseState().folder, folder.getFullPathName().toStdString());

    // Marked while nothing plays it: a favourite without settings.
    favourites.setFavourites({mine}, true);
    EXPECT_TRUE(table.find(id).favorite);
    EXPECT_TRUE(table.find(id).data.empty());
    EXPECT_EQ(favourites.countFavourites({mine, other}), 1u);
    EXPECT_EQ(favourites.favouritePaths(), juce::Array<juce::File>({mine}));

    // Marked while it plays: the lane's settings, which then follow the lane.
    drop({mine.getFullPathName()});
    ASSERT_TRUE(comesToPlay(mine.getFullPathName().toStdString()));
    favourites.setFavourites({mine}, false);
    EXPECT_FALSE(table.find(id).favorite);
    setPitch(3.0f);
    favourites.setFavourites({mine}, true);
    EXPECT_EQ(rememberedPitch(id), 3.0f);
    setPitch(-4.0f);
    editor.timerCallback();
    EXPECT_EQ(rememberedPitch(id), -4.0f);

    // Another set starts afresh; the list row of the favourite brings its settings back.
    drop({other.getFullPathName()});
    ASSERT_TRUE(comesToPlay(other.getFullPathName().toStdString()));
    EXPECT_EQ(params::valueOr(processor->context().parameters, "snare.pitch", 99.0f), 0.0f);
    editor.context().laneLoading.loadListRow(core::Lane::Snare,
                                             ui::library::QubEntry::fromFile(mine.getFullPathName()));
    ASSERT_TRUE(comesToPlay(mine.getFullPathName().toStdString()));
    EXPECT_EQ(params::valueOr(processor->context().parameters, "snare.pitch", 99.0f), -4.0f);

    // Dragged onto the lane, it comes as its list row does.
    drop({other.getFullPathName()});
    ASSERT_TRUE(comesToPlay(other.getFullPathName().toStdString()));
    auto& editView = shell.workspace.page<ui::shell::EditPage>(ui::shell::ViewId::Edit)->editView;
    ASSERT_NE(editView.hooks.drops, nullptr);
    editView.hooks.drops->loadDragOnLane(core::Lane::Snare,
                                         {.path = mine.getFullPathName().toStdString(), .name = "mine"});
    ASSERT_TRUE(comesToPlay(mine.getFullPathName().toStdString()));
    EXPECT_EQ(params::valueOr(processor->context().parameters, "snare.pitch", 99.0f), -4.0f);

    favourites.setFavourites({mine}, false);
    EXPECT_EQ(favourites.countFavourites({mine}), 0u);
    EXPECT_FALSE(table.find(id).favorite);
}

/// The favourites file of a processor whose clock the test moves.
class FavouriteSaves : public testing::Test {
protected:
    std::optional<float> pitchOnDisk(const lib::Fingerprint& id) const
    {
        const lib::FavoritesTable stored(paths::libraryFavouritesFile());
        if (const auto settings = ui::editor::decodeLaneSettings(stored.find(id).data))
            for (const auto& [suffix, value] : settings->values)
                if (suffix == "pitch")
                    return value;
        return std::nullopt;
    }

    void setPitchAndTick(float semitones)
    {
        params::setValueNotifying(processor->context().parameters, "snare.pitch", semitones);
        processor->timerCallback();
        editor.timerCallback();
    }

    ManualClock clock;
    const std::unique_ptr<Brontal6AudioProcessor> processor =
        std::make_unique<Brontal6AudioProcessor>(Extensions{}, clock);
    Brontal6AudioProcessorEditor editor{*processor, std::make_unique<ScriptedChoosers>()};
};

TEST_F(FavouriteSaves, TheFileIsWrittenASecondAfterTheLastChangeOfARememberedLane)
{
    const auto set = drums::writeSet(scratchPath("mine.qub"), drums::makeSetOf({noise(3000)}));
    editor.filesDropped({juce::String(set)}, 0, 0);
    auto& sets = processor->loadout().sets;
    ASSERT_TRUE(pumpUntil([&] { return sets.path(core::Lane::Snare) == set && !sets.requests.isAnyInFlight(); }));
    const auto id = valueOf(lib::fileFingerprint(set));
    setPitchAndTick(1.0f);
    editor.libraryServices().favourites.setFavourites({juce::File(set)}, true);
    EXPECT_EQ(pitchOnDisk(id), 1.0f);

    setPitchAndTick(2.0f);
    clock.advanceMs(600);
    setPitchAndTick(3.0f);
    clock.advanceMs(999);
    editor.timerCallback();
    EXPECT_EQ(pitchOnDisk(id), 1.0f);
    clock.advanceMs(1);
    editor.timerCallback();
    EXPECT_EQ(pitchOnDisk(id), 3.0f);
}

} // namespace
} // namespace bt6::test
