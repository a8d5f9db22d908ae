/*
 * Covers the parts of the browser that need neither a pane nor a disk: ordering, filtering, path
 * trails, size text, history and row selection. Entries are made up in memory under "/s/", and
 * their kind comes from the file name, as in the real listing. Tests that select rows rely on
 * these paths, because a selection stores paths while its anchor and focus are row indices.
 */
#include "ui/library/browse/Crumbs.h"
#include "ui/library/browse/Entry.h"
#include "ui/library/browse/FolderHistory.h"
#include "ui/library/browse/RowPainter.h"
#include "ui/library/browse/RowSelection.h"

#include <gmock/gmock.h>

namespace bt6::ui::library::browse {
namespace {

using testing::ElementsAre;

// The kind is derived from the extension, so the name given by a test also decides whether the row
// counts as a set or as audio.
Entry file(std::string name, std::int64_t size = 0, std::int64_t modified = 0)
{
    return {.name = name, .path = "/s/" + name, .kind = kindForName(name), .size = size, .modified = modified};
}

Entry folderNamed(std::string name)
{
    return {.name = name, .path = "/s/" + name, .kind = EntryKind::folder};
}

std::vector<std::string> namesOf(const std::vector<Entry>& entries)
{
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.push_back(entry.name);
    return names;
}

TEST(NaturalOrder, NumbersCompareAsNumbersAndLettersWithoutCase)
{
    // Both directions are stored so that a tie can be told from an order: two false flags mean
    // that the names are equal.
    struct Case {
        const char *a, *b;
        bool aFirst, bFirst;
    };
    // Digit runs compare by value, so 2 comes before 10, and leading zeros do not count: "a007"
    // ties with "a7". In "a9b" and "a10a" the number decides before the last letter is reached. A
    // digit sorts before a letter at the same place.
    const Case cases[] = {
        {"Take 2.wav", "Take 10.wav", true, false}, {"take 2.wav", "Take 2.wav", false, false},
        {"a007", "a7", false, false},               {"kick", "kick 1", true, false},
        {"kick1", "kickA", true, false},            {"a9b", "a10a", true, false},
        {"x\xc3\xa9", "xz", false, true}, // bytes above 0x7f sort after ASCII
    };
    for (const auto& [a, b, aFirst, bFirst] : cases) {
        EXPECT_EQ(naturalLess(a, b), aFirst) << a << " / " << b;
        EXPECT_EQ(naturalLess(b, a), bFirst) << b << " / " << a;
    }
}

TEST(ListOrder, FoldersLeadAndTiesGoByNameAscending)
{
    std::vector<Entry> rows{file("b.wav", 10), folderNamed("B"), file("a.wav", 10), file("c.wav", 99), folderNamed("A")};
    // Descending applies to the chosen key alone. Files of size 99, 10 and 10 come out as c, a, b:
    // the tie is settled by ascending name, and folders stay on top.
    sortEntries(rows, SortKey::size, false);
    EXPECT_THAT(namesOf(rows), ElementsAre("A", "B", "c.wav", "a.wav", "b.wav"));

    // When the name is the key, descending turns folders and files around, each within its own
    // group.
    sortEntries(rows, SortKey::name, false);
    EXPECT_THAT(namesOf(rows), ElementsAre("B", "A", "c.wav", "b.wav", "a.wav"));

    std::vector<Entry> typed{file("z.wav"), file("y.aiff"), file("x.qub"), file("w.aif")};
    sortEntries(typed, SortKey::type, true);
    // y.aiff comes before x.qub, which shows that the type decides, since by name x would lead.
    EXPECT_THAT(namesOf(typed), ElementsAre("w.aif", "y.aiff", "x.qub", "z.wav"));

    std::vector<Entry> same{file("Take 2.wav"), file("take 2.wav")};
    sortEntries(same, SortKey::name, true);
    EXPECT_EQ(same[0].name, "Take 2.wav") << "equal names keep their listing order";
}

TEST(Entries, ListOnlyFoldersSetsAndAudio)
{
    EXPECT_EQ(kindForName("Snare.QUB"), EntryKind::qub);
    EXPECT_EQ(kindForName("room.Aiff"), EntryKind::audio);
    EXPECT_EQ(kindForName("loop.wav.bak"), EntryKind::unlisted);
    EXPECT_EQ(kindForName("README"), EntryKind::unlisted);

    const ItemFacts aFile{.size = 512, .modifiedMs = 7, .createdMs = 3};
    const ItemFacts aFolder{.isDirectory = true, .size = 4096, .modifiedMs = 9};
    // The name alone rules out some items: a leading dot hides a file that has an audio extension,
    // and a plug-in bundle is dropped although it is a directory.
    EXPECT_FALSE(entryForDirectoryItem(".hidden.wav", "/s/.hidden.wav", aFile));
    EXPECT_FALSE(entryForDirectoryItem("Plugins.VST3", "/s/Plugins.VST3", aFolder));
    EXPECT_FALSE(entryForDirectoryItem("notes.txt", "/s/notes.txt", aFile));
    // The whole entry is compared, so fields not listed here must keep their defaults.
    EXPECT_EQ(entryForDirectoryItem("Kick.QUB", "/s/Kick.QUB", aFile),
              (Entry{.name = "Kick.QUB", .path = "/s/Kick.QUB", .kind = EntryKind::qub, .size = 512, .modified = 7,
                     .added = 3}));
    EXPECT_EQ(entryForDirectoryItem("Kicks", "/s/Kicks", aFolder)->size, 0) << "folders have no size";

    // No disk access is needed to build a missing entry, but its extension must still be one that
    // the list shows.
    EXPECT_TRUE(missingEntry("/old/snare.qub", "snare.qub")->missing);
    EXPECT_FALSE(missingEntry("/old/notes.txt", "notes.txt"));
}

TEST(Entries, SearchLooksAtNamesOnly)
{
    auto deep = file("snare.wav");
    // The subtitle contains the search word while the name does not, so this row must drop out.
    deep.subtitle = "Kick Folder";
    const std::vector<Entry> rows{file("Take 10 kick.wav"), deep, file("Big kick.wav"), file("Take 2 KICK.wav")};
    EXPECT_THAT(namesOf(filterAndSort(rows, "KICK", SortKey::name, true)),
                ElementsAre("Big kick.wav", "Take 2 KICK.wav", "Take 10 kick.wav"));
    EXPECT_EQ(filterAndSort(rows, "", SortKey::name, true).size(), rows.size());
}

TEST(Entries, SubtitlesAndCrumbsFollowTheFolders)
{
    EXPECT_EQ(relativeFolder("/Samples/", "/Samples/Kicks/Deep/k1.wav"), "Kicks/Deep");
    EXPECT_EQ(relativeFolder("/Samples", "/Samples/k1.wav"), "");
    // A plain prefix test would accept "/Samples2" as lying inside "/Samples". The match has to
    // end at a separator. An empty result stands both for a file directly in the folder and for
    // one outside it.
    EXPECT_EQ(relativeFolder("/Samples", "/Samples2/k.wav"), "");
    EXPECT_EQ(relativeFolder("/", "/Kicks/k.wav"), "Kicks");

    using Crumb = std::pair<std::string, std::string>;
    // Doubled and trailing slashes add no crumb, and each crumb carries the full path up to
    // itself.
    EXPECT_THAT(crumbSegments("/Users/ann//Music/", "Computer"),
                ElementsAre(Crumb{"Computer", "/"}, Crumb{"Users", "/Users"}, Crumb{"ann", "/Users/ann"},
                            Crumb{"Music", "/Users/ann/Music"}));
    EXPECT_TRUE(crumbSegments("C:/Samples", "Computer").empty());

    const auto home = buildCrumbs(false, "/home/ann/Music", "/home/ann", "Computer");
    EXPECT_EQ(home.glyph, Glyph::house);
    EXPECT_THAT(home.segments, ElementsAre(Crumb{"Home", "/home/ann"}, Crumb{"Music", "/home/ann/Music"}));
    // Favourites are no folder, so the given path is ignored and the single crumb has an empty
    // path.
    EXPECT_THAT(buildCrumbs(true, "/x", "/home/ann", "Computer").segments, ElementsAre(Crumb{"Favorites", ""}));
}

TEST(Crumbs, ADeepFolderInANarrowPaneCollapsesItsMiddle)
{
    // The trail has nine segments, "Computer" and eight folders, because the path does not lie
    // under the home folder.
    const auto trail = buildCrumbs(false, "/one/two/three/four/five/six/seven/a very long last folder name", "/home/x",
                                   "Computer");
    const auto wide = layoutCrumbs(trail, 2000);
    ASSERT_EQ(wide.size(), trail.segments.size());
    EXPECT_EQ(wide.front().bounds.getX(), 14);
    EXPECT_EQ(wide[1].bounds.getX(), wide[0].bounds.getRight() + 16);

    const auto narrow = layoutCrumbs(trail, 300);
    ASSERT_GE(narrow.size(), 3u);
    // The first and last crumbs stay in view while the folders after the first go into one
    // collapsed box, which keeps their paths for its menu.
    ASSERT_TRUE(narrow[1].isCollapsed());
    EXPECT_EQ(narrow[1].hidden.front().second, "/one");
    EXPECT_EQ(narrow.back().path, trail.segments.back().second);
    EXPECT_GE(narrow.back().bounds.getWidth(), 40);
    EXPECT_LE(layoutCrumbs(trail, 10).back().bounds.getWidth(), 40) << "never narrower than 40";
}

TEST(RowText, SizesAreRoundedByUnit)
{
    // Bytes and KB are shown whole, with 1536 / 1024 = 1.5 rounded up to 2. MB and GB have one
    // decimal.
    const std::pair<std::int64_t, const char*> cases[] = {{1023, "1023 B"},      {1024, "1 KB"},
                                                          {1536, "2 KB"},        {1048576, "1.0 MB"},
                                                          {5368709120, "5.0 GB"}};
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(sizeText(bytes), text) << bytes;
}

TEST(FolderHistory, KeepsSixtyFourBackAndForgetsForwardOnAVisit)
{
    FolderHistory history;
    history.visit("/a");
    // Visiting the current folder again must not add a step back to itself.
    history.visit("/a");
    EXPECT_TRUE(history.backStack.empty());
    // These visits push "/a" and "/f0" to "/f68", which is 70 entries, and the cap leaves 64.
    for (int i = 0; i < 70; ++i)
        history.visit("/f" + std::to_string(i));
    int backs = 0;
    while (history.back())
        ++backs;
    EXPECT_EQ(backs, 64);

    FolderHistory walk;
    for (const auto* path : {"/1", "/2", "/3"})
        walk.visit(path);
    walk.back();
    walk.back();
    EXPECT_EQ(walk.forward(), "/2");
    // "/3" still lies ahead at this point, so the empty answer below comes from the visit clearing
    // the forward steps.
    walk.visit("/other");
    EXPECT_FALSE(walk.forward());
}

TEST(RowSelection, ShiftSpansFromTheAnchorAndRestoreDropsWhatWent)
{
    const std::vector rows{file("a.wav"), file("b.wav"), file("c.wav"), file("d.wav")};
    RowSelection selection;
    // The flags are shift and then ctrl. Without an anchor, shift selects the row alone and makes
    // it the anchor. The next shift spans rows 0 to 2 from there, and ctrl then takes row 1 out
    // again.
    selection.selectWithModifiers(rows, 2, true, false);
    EXPECT_EQ(selection.paths, (std::set<std::string>{"/s/c.wav"})) << "no anchor: the row alone";
    EXPECT_EQ(selection.anchorIndex, 2);
    selection.selectWithModifiers(rows, 0, true, false);
    EXPECT_EQ(selection.paths.size(), 3u);
    EXPECT_EQ(selection.anchorIndex, 2);
    selection.selectWithModifiers(rows, 1, false, true);
    EXPECT_EQ(selection.paths, (std::set<std::string>{"/s/a.wav", "/s/c.wav"}));

    const std::vector after{file("a.wav"), file("c.wav"), file("d.wav")};
    selection.focusIndex = 1;
    // Both remembered paths name a row that is gone, so focus and anchor fall back to a selected
    // path that is still listed. The set is sorted, which makes that "/s/a.wav" at row 0.
    selection.restore(after, "/s/b.wav", "/s/b.wav");
    EXPECT_EQ(selection.focusIndex, 0) << "the first selected path in path order";
    EXPECT_EQ(selection.anchorIndex, 0);
}

} // namespace
} // namespace bt6::ui::library::browse
