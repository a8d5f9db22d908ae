#include "support/Results.h"
#include "ui/editor/EditorRig.h"
#include "ui/editor/library/LaneSettingsBytes.h"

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
    favourites.loadListRow(Lane::Snare, ui::library::QubEntry::fromFile(mine.getFullPathName()), true);
    ASSERT_TRUE(comesToPlay(mine.getFullPathName().toStdString()));
    EXPECT_EQ(params::valueOr(processor->context().parameters, "snare.pitch", 99.0f), -4.0f);

    favourites.setFavourites({mine}, false);
    EXPECT_EQ(favourites.countFavourites({mine}), 0u);
    EXPECT_FALSE(table.find(id).favorite);
}

} // namespace
} // namespace bt6::test
