/*
 * Drives a whole browser pane over real files in a scratch folder, mostly through synthetic clicks
 * and keys, and checks rows, selection, callbacks and menus. The fixture lays out the folder,
 * hooks up recording callbacks and then navigates there, so the tests start from the same four
 * rows. Searches, message boxes and menus finish on the message loop, which has to be pumped
 * before their results are read. Some tests link a second pane as a twin and check that folder,
 * history and search are shared.
 */
#include "ui/library/browse/FileBrowserPane.h"
#include "platform/Trash.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/gui/Controls.h"
#include "support/gui/Snapshot.h"
#include "ui/library/browse/ChromePainter.h"
#include "ui/library/browse/PaneLayout.h"
#include "ui/library/browse/RowPainter.h"
#include "ui/library/model/LibraryViewModel.h"
#include "ui/widgets/displays/B6HoverName.h"

#include <gmock/gmock.h>

#include <fstream>

namespace bt6::ui::library {
namespace {

namespace disk = std::filesystem;
using browse::SortKey;
using Gesture = logic::ListPreviewGesture;
using testing::ElementsAre;

// Creates missing parent folders first, because opening a stream does not. The stream closes
// within its statement, so the size on disk is final when the pane scans the folder.
juce::File make(const disk::path& path, std::int64_t bytes = 10)
{
    disk::create_directories(path.parent_path());
    std::ofstream(path) << std::string(static_cast<std::size_t>(bytes), 'x');
    return juce::File(path.string());
}

std::vector<std::string> namesOf(const std::vector<browse::Entry>& rows)
{
    std::vector<std::string> names;
    for (const auto& row : rows)
        names.push_back(row.name);
    return names;
}

struct MenuLine {
    int id;
    std::string text;
    bool enabled;
    // The comparison lets a whole menu be matched in one go, including the ids that
    // runContextCommand takes.
    bool operator==(const MenuLine&) const = default;
};

std::vector<MenuLine> linesOf(const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;
    // The iterator starts before the first item, so next() must run before getItem(). It stays on
    // the top level and does not enter submenus.
    for (juce::PopupMenu::MenuItemIterator items(menu); items.next();)
        lines.push_back({items.getItem().itemID, items.getItem().text.toStdString(), items.getItem().isEnabled});
    return lines;
}

// Builds an event for calling a mouse handler directly. The press position equals the current
// position, with one click and no drag, so the pane sees a plain event. The point is relative to
// the target component.
juce::MouseEvent eventAt(juce::Component& target, juce::Point<int> at, int modifiers = 0)
{
    const auto now = juce::Time::getCurrentTime();
    return {juce::Desktop::getInstance().getMainMouseSource(),
            at.toFloat(),
            juce::ModifierKeys(modifiers),
            0,
            0,
            0,
            0,
            0,
            &target,
            &target,
            now,
            at.toFloat(),
            now,
            1,
            false};
}

/// A folder of samples with things that are not listed among them, in a pane of the full layout.
class FileBrowser : public testing::Test {
protected:
    FileBrowser()
    {
        // Four of these items are listed: the Kicks folder, the two takes and snare.qub. The text
        // file, the hidden file and the plug-in folder are there to be left out.
        make(top / "Kicks" / "Deep kick.wav");
        make(top / "Take 10.wav", 2000);
        make(top / "Take 2.wav", 100);
        make(top / "snare.qub", 500);
        make(top / "notes.txt");
        make(top / ".hidden.wav");
        disk::create_directories(top / "Effect.vst3");

        root.setSize(1000, 600);
        root.addAndMakeVisible(pane);
        pane.setBounds(0, 0, 800, 420);
        // The callbacks are set before the first navigation, so events already holds a folder
        // entry when a test starts. A test that compares the whole list has to clear it first.
        pane.onActivateFile = [this](const juce::File& file, Gesture gesture) {
            activated.emplace_back(file.getFileName().toStdString(), gesture);
        };
        pane.onFolderChanged = [this](const juce::String& folder) {
            events.push_back("folder " + folder.toStdString());
        };
        pane.onQueryCleared = [this] { events.push_back("query cleared"); };
        pane.navigateTo(topText(), true);
    }

    ~FileBrowser() override
    {
        // The destructor body runs before members are destroyed, so boxes and menus are closed
        // while the pane they refer to still exists. The pump lets pending dismissals finish in
        // that time too.
        test::closeMessageBoxes();
        juce::PopupMenu::dismissAllActiveMenus();
        test::pumpPending();
    }

    juce::String topText() const { return juce::String(top.string()); }

    /// The centre of row `index` of the full layout, in the pane.
    static juce::Point<int> rowPoint(int index) { return {400, browse::listTop + 22 + 28 * index + 14}; }

    const disk::path top = test::scratchPath("samples");
    juce::Component root;
    // Declared after root and therefore destroyed before it, so the pane can still detach from a
    // living parent.
    FileBrowserPane pane;
    std::vector<std::pair<std::string, Gesture>> activated;
    std::vector<std::string> events;
};

TEST(Places, LeaveOutTheUsersFoldersThatDoNotExist)
{
    const auto home = test::homeFolder();
    disk::create_directories(home / "Music");
    // One of the four folders is made and three are removed, so the result does not depend on what
    // the home folder held before.
    for (const char* missing : {"Desktop", "Documents", "Downloads"})
        disk::remove_all(home / missing);

    std::vector<juce::String> shown;
    // Other places may be in the list as well, so the user's own folders are picked out by label
    // before comparing.
    for (const auto& place : browse::buildPlaces({}, browse::UserPlaces::fromSystem()))
        if (juce::StringArray{"Home", "Desktop", "Documents", "Music", "Downloads"}.contains(place.label))
            shown.push_back(place.label);
    EXPECT_THAT(shown, ElementsAre("Home", "Music"));
}

TEST_F(FileBrowser, ListsFoldersFirstAndNamesInNaturalOrder)
{
    // The row numbers used by later tests follow from this order: 0 is Kicks, 1 snare.qub, 2 Take
    // 2.wav and 3 Take 10.wav.
    EXPECT_THAT(namesOf(pane.rows()), ElementsAre("Kicks", "snare.qub", "Take 2.wav", "Take 10.wav"));
    EXPECT_EQ(pane.rows()[3].size, 2000);
    EXPECT_EQ(pane.currentFolder(), topText());
    EXPECT_EQ(pane.getTitle(), "File browser");

    const auto home = juce::String(test::homeFolder().string());
    events.clear();
    pane.navigateTo((top / "Take 2.wav").string(), true);
    EXPECT_EQ(pane.currentFolder(), home) << "a file opens the home folder";
    pane.navigateTo("", true);
    EXPECT_EQ(pane.currentFolder(), home);
    // Going to the folder already open still reports it, but the history gains no step. That is
    // why two events stand against a single entry in the back stack.
    EXPECT_THAT(events, ElementsAre("folder " + home.toStdString(), "folder " + home.toStdString()));
    EXPECT_EQ(pane.history().current, home.toStdString());
    EXPECT_THAT(pane.history().backStack, ElementsAre(top.string()));
}

TEST_F(FileBrowser, AClickPlaysAFileAndADoubleClickOpensAFolder)
{
    std::vector<std::string> announced;
    pane.onSelectionChanged = [&](const juce::File& file) { announced.push_back(file.getFileName().toStdString()); };
    test::click(pane, rowPoint(2));
    EXPECT_THAT(activated, ElementsAre(std::pair{std::string("Take 2.wav"), Gesture::Click}));
    EXPECT_EQ(pane.selection().paths, (std::set<std::string>{(top / "Take 2.wav").string()}));

    test::click(pane, rowPoint(0));
    EXPECT_EQ(pane.currentFolder(), topText()) << "a single click only selects a folder";
    EXPECT_EQ(activated.size(), 1u);
    test::doubleClick(pane, rowPoint(0));
    EXPECT_EQ(pane.currentFolder().toStdString(), (top / "Kicks").string());

    test::pressKey(pane, juce::KeyPress::backspaceKey);
    EXPECT_EQ(pane.currentFolder(), topText());
    // Four rows exist, so row 6 is empty space, and a click there clears the selection.
    test::click(pane, rowPoint(6));
    EXPECT_TRUE(pane.selection().paths.empty()) << "below the rows";
    // Selecting a folder, changing folders and clicking empty space give one empty file between
    // them. The callback tells which file is selected and is not repeated for the same answer.
    EXPECT_THAT(announced, ElementsAre("Take 2.wav", ""));

    // The click has already activated this file once, and Return activates it again with its own
    // gesture, so only the last record is checked.
    test::click(pane, rowPoint(3));
    test::pressKey(pane, juce::KeyPress::returnKey);
    EXPECT_EQ(activated.back(), (std::pair{std::string("Take 10.wav"), Gesture::Return}));
}

TEST_F(FileBrowser, APressThatArmsADragPlaysOnReleaseOrDragsInstead)
{
    std::vector<logic::QubDrag> dragged;
    // Replaces the real drag, which would need the window system, with a record of what would have
    // been dragged.
    pane.qubDragStarter().startDrag = [&](logic::QubDrag drag, juce::Component&) { dragged.push_back(drag); };

    test::Press press(pane, rowPoint(1));
    // A press may turn out to be a drag, so the file plays only on release.
    EXPECT_TRUE(activated.empty());
    press.release();
    EXPECT_THAT(activated, ElementsAre(std::pair{std::string("snare.qub"), Gesture::Click}));

    // Ctrl adds the row to the selection without playing it, which is why activated still has one
    // entry at the end.
    test::click(pane, rowPoint(2), test::ctrlKey);
    ASSERT_EQ(pane.selection().paths.size(), 2u);
    test::Press out(pane, rowPoint(2));
    // The pane is 800 wide, so x = 900 lies outside it and the press becomes a drag. The release
    // that follows must neither play the file nor reduce the selection to the pressed row.
    out.moveTo({900, 200});
    out.release();
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_EQ(dragged[0].path, (top / "Take 2.wav").string());
    EXPECT_EQ(dragged[0].name, "Take 2");
    EXPECT_EQ(pane.selection().paths.size(), 2u) << "a drag keeps the selection it started from";
    EXPECT_EQ(activated.size(), 1u);
}

TEST_F(FileBrowser, ArrowsStepAndPlayFilesButNeverOpenFolders)
{
    pane.grabKeyboardFocus();
    // With nothing focused, the first step lands on row 0. That is a folder, so it is selected but
    // not activated.
    test::pressKey(pane, juce::KeyPress::downKey);
    EXPECT_EQ(pane.selection().focusIndex, 0);
    EXPECT_TRUE(activated.empty());
    test::pressKey(pane, juce::KeyPress::downKey);
    test::pressKey(pane, juce::KeyPress::downKey, test::shiftKey);
    EXPECT_EQ(pane.selection().paths.size(), 2u);
    EXPECT_THAT(activated, ElementsAre(std::pair{std::string("snare.qub"), Gesture::Step})) << "extending never plays";
    // After extending to row 2, the first step reaches row 3 and the second has nowhere to go. It
    // still reports the same file, but with the gesture None, so the receiver can tell it from a
    // real step.
    pane.stepFocus(1, false);
    pane.stepFocus(1, false);
    EXPECT_EQ(activated.back(), (std::pair{std::string("Take 10.wav"), Gesture::None})) << "the last row again";

    test::pressKey(pane, 'a', test::ctrlKey);
    EXPECT_EQ(pane.selection().paths.size(), 3u) << "files only";
    EXPECT_FALSE(pane.selection().contains((top / "Kicks").string()));
    // The three records are one Step for snare.qub and Step and None for Take 10.wav. Selecting
    // all files adds none.
    EXPECT_EQ(activated.size(), 3u);
    // An unused key is reported as not handled, so other components can still react to it.
    EXPECT_FALSE(test::pressKey(pane, juce::KeyPress::leftKey));
}

TEST_F(FileBrowser, TheMenuOffersWhatTheSelectionAllows)
{
    // An item appears only if the pane has a handler for it, so the handlers are set before a menu
    // is built.
    pane.onPreview = [](const juce::File&) {};
    pane.onEditQub = [](const juce::File&) {};
    pane.onAddFavorites = [](const std::vector<juce::File>&) {};
    pane.onShareFile = [](const juce::File&) {};
    pane.onShareFolder = [](const juce::File&) {};

    // The right click selects the row and opens a real menu. That menu is dismissed, and the same
    // content is then built again for inspection.
    pane.mouseDown(eventAt(pane, rowPoint(0), juce::ModifierKeys::rightButtonModifier));
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_THAT(linesOf(pane.buildContextMenu()), ElementsAre(MenuLine{6, "Share folder to Community…", true}));

    pane.stepFocus(1, false); // snare.qub alone
    EXPECT_THAT(linesOf(pane.buildContextMenu()),
                ElementsAre(MenuLine{1, "Preview", true}, MenuLine{2, "Delete...", true}, MenuLine{3, "Edit QUB", true},
                            MenuLine{4, "Add to favorites", true}, MenuLine{5, "Share to Community…", true}));
    pane.onEditQub = nullptr;
    pane.onShareFile = nullptr;
    EXPECT_THAT(linesOf(pane.buildContextMenu()),
                ElementsAre(MenuLine{1, "Preview", true}, MenuLine{2, "Delete...", true},
                            MenuLine{4, "Add to favorites", true}))
        << "no set editor and no community: their items are left out";
    pane.onEditQub = [](const juce::File&) {};
    // With two files selected, the items for a single file stay in place but are disabled, while
    // sharing is left out. Delete and favourites work on several files and remain enabled.
    pane.stepFocus(1, true); // and Take 2.wav
    EXPECT_THAT(linesOf(pane.buildContextMenu()),
                ElementsAre(MenuLine{1, "Preview", false}, MenuLine{2, "Delete...", true},
                            MenuLine{3, "Edit QUB", false}, MenuLine{4, "Add to favorites", true}));
    // Counting every selected file as a favourite turns the item into a removal under the same id
    // 4.
    pane.countFavorites = [](const std::vector<juce::File>& files) { return files.size(); };
    EXPECT_EQ(linesOf(pane.buildContextMenu())[3], (MenuLine{4, "Remove from favorites", false}));

    // The anchor is still row 1 and the focus moves from row 2 to row 0, so the span holds a
    // folder and a file.
    pane.stepFocus(-2, true); // Kicks with the files: nothing to offer
    EXPECT_TRUE(linesOf(pane.buildContextMenu()).empty());
}

TEST_F(FileBrowser, DeletingMovesToTheTrashOnlyWhenConfirmed)
{
    std::vector<std::string> told;
    pane.onFilesTrashed = [&](const std::vector<juce::File>& files) {
        for (const auto& file : files)
            told.push_back(file.getFileName().toStdString());
    };
    test::click(pane, rowPoint(2));
    test::click(pane, rowPoint(3), test::shiftKey);

    // Command 2 is the id of "Delete..." in the context menu. It only asks, and nothing moves
    // until the box is answered.
    pane.runContextCommand(2);
    test::pumpPending();
    ASSERT_NE(test::openMessageBox(), nullptr);
    EXPECT_EQ(test::openMessageBox()->getDescription(), "Delete samples?. Move 2 selected files to the Trash?");
    test::answerMessageBox("Cancel");
    EXPECT_EQ(pane.rows().size(), 4u);
    EXPECT_TRUE(told.empty());

    pane.runContextCommand(2);
    test::pumpPending();
    test::answerMessageBox("Delete");
    EXPECT_THAT(namesOf(pane.rows()), ElementsAre("Kicks", "snare.qub"));
    EXPECT_TRUE(pane.selection().paths.empty());
    // The callback gets the files in row order, and only after a confirmed delete; the cancelled
    // run told nothing.
    EXPECT_THAT(told, ElementsAre("Take 2.wav", "Take 10.wav"));
    const disk::path trash = platform::userTrashFolder();
    // The trash keeps the file itself under "files" and a record of it under "info", so both have
    // to be there.
    EXPECT_TRUE(disk::exists(trash / "files" / "Take 10.wav"));
    EXPECT_TRUE(disk::exists(trash / "info" / "Take 2.wav.trashinfo"));
    EXPECT_EQ(test::openMessageBox(), nullptr) << "nothing failed";
}

TEST_F(FileBrowser, ASearchWalksTheSubtreeAndEndingItRestoresTheFolderView)
{
    // This selection is made before the search so that there is something to bring back when the
    // search ends.
    test::click(pane, rowPoint(2));
    pane.setQuery("KICK");
    // The walk runs on its own, and its hits reach the rows through the message loop. Waiting for
    // the finished flag alone could look at the rows too early, so the row count is part of the
    // condition.
    ASSERT_TRUE(test::pumpUntil([&] { return pane.walk() && pane.walk()->isFinished() && pane.rows().size() == 2; }));
    EXPECT_THAT(namesOf(pane.rows()), ElementsAre("Kicks", "Deep kick.wav"));
    // A hit from deeper down carries its folder relative to the searched one, to tell equal names
    // apart.
    EXPECT_EQ(pane.rows()[1].subtitle, "Kicks");
    const auto walk = pane.walk();
    pane.setQuery("deep");
    // Both names are pointers to the walk. Equality proves that the disk is not read again when
    // only the text changes.
    EXPECT_EQ(pane.walk(), walk) << "a new text filters the same walk";
    EXPECT_THAT(namesOf(pane.rows()), ElementsAre("Deep kick.wav"));

    pane.setQuery("");
    // Ending the search drops the walk, and the folder view returns with its selection and its
    // focus on row 2.
    EXPECT_EQ(pane.walk(), nullptr);
    EXPECT_EQ(pane.rows().size(), 4u);
    EXPECT_EQ(pane.selection().paths, (std::set<std::string>{(top / "Take 2.wav").string()}));
    EXPECT_EQ(pane.selection().focusIndex, 2);

    pane.setQuery("kick");
    ASSERT_TRUE(test::pumpUntil([&] { return pane.walk() && pane.walk()->isFinished() && pane.rows().size() == 2; }));
    test::click(pane, rowPoint(1));
    pane.runContextCommand(2);
    test::pumpPending();
    test::answerMessageBox("Delete");
    EXPECT_THAT(namesOf(pane.rows()), ElementsAre("Kicks")) << "a deleted hit leaves the search";
    // The pane stays in the search after a delete: the query is kept and only the deleted hit
    // disappears.
    EXPECT_EQ(pane.query(), "kick");

    events.clear();
    pane.navigateTo((top / "Kicks").string(), true);
    EXPECT_TRUE(pane.query().empty());
    // Navigation ends a search, and the folder is reported before the cleared query. A receiver of
    // the second callback can count on the new folder.
    EXPECT_THAT(events, ElementsAre("folder " + (top / "Kicks").string(), "query cleared"));
}

TEST_F(FileBrowser, TwinsShowTheSameFolderSelectionAndSort)
{
    FileBrowserPane other;
    other.compact = true;
    other.setBounds(0, 0, 300, 400);
    // The link is set on one pane only, but it works both ways: going up in the twin below moves
    // this pane as well.
    pane.setTwin(&other);
    // The two panes differ in size and layout, so what they share is the selection and not pixel
    // positions.
    test::click(pane, rowPoint(3));
    pane.sortBy(SortKey::size, false);
    EXPECT_EQ(other.currentFolder(), topText());
    EXPECT_EQ(namesOf(other.rows()), namesOf(pane.rows()));
    EXPECT_EQ(other.selection(), pane.selection());
    EXPECT_EQ(other.sortKey(), SortKey::size);

    other.goUp();
    EXPECT_EQ(pane.currentFolder().toStdString(), top.parent_path().string());
}

TEST_F(FileBrowser, TwinsShareHistorySearchAndLibraryFolders)
{
    const auto paths = [](const std::vector<PlaceEntry>& places) {
        std::vector<std::string> found;
        for (const auto& place : places)
            found.push_back(place.path.toStdString());
        return found;
    };
    // Set before the panes are linked, to check that linking hands over existing state and not
    // just later changes.
    pane.setLibraryFolder(topText());
    FileBrowserPane other;
    other.setBounds(0, 0, 300, 400);
    pane.setTwin(&other);
    pane.navigateTo((top / "Kicks").string(), true);
    EXPECT_EQ(paths(other.places()), paths(pane.places())) << "folders set before the link reach the twin";
    EXPECT_THAT(paths(other.places()), testing::Contains(top.string()));
    EXPECT_EQ(other.history(), pane.history());

    // The twin goes back one step that was recorded by this pane, which works because both use the
    // same history.
    other.goBack();
    EXPECT_EQ(pane.currentFolder(), topText());
    pane.setQuery("kick");
    ASSERT_TRUE(test::pumpUntil([&] { return pane.walk() && pane.walk()->isFinished() && pane.rows().size() == 2; }));
    EXPECT_EQ(other.query(), "kick");
    EXPECT_EQ(other.walk(), pane.walk()) << "one walk serves both";
    EXPECT_EQ(namesOf(other.rows()), namesOf(pane.rows()));

    // Clearing the query in either pane ends the search for both, so this pane loses its walk and
    // shows the folder again.
    other.clearQuery();
    EXPECT_TRUE(pane.query().empty());
    EXPECT_EQ(pane.walk(), nullptr);
    EXPECT_EQ(pane.rows().size(), 4u);
}

TEST_F(FileBrowser, FavouritesListGoneFilesAsMissingAndBackLeaves)
{
    pane.listFavorites = [this] {
        // Three cases in one list: a file that exists, a missing set and a missing text file. The
        // last one is dropped, since its extension is not listed even when the file exists.
        return std::vector{juce::File((top / "Take 2.wav").string()), juce::File((top / "gone.qub").string()),
                           juce::File((top / "gone.txt").string())};
    };
    test::click(pane, {60, 76 + 26 + 12}); // the "Favorites" place
    ASSERT_TRUE(pane.favoritesMode);
    EXPECT_THAT(namesOf(pane.rows()), ElementsAre("gone.qub", "Take 2.wav"));
    ASSERT_TRUE(pane.rows()[0].missing);

    // With a preview handler in place, the disabled "Preview" can only come from the file being
    // missing.
    pane.onPreview = [](const juce::File&) {};
    test::click(pane, rowPoint(0));
    EXPECT_TRUE(activated.empty()) << "a missing favourite never plays";
    EXPECT_THAT(linesOf(pane.buildContextMenu()),
                ElementsAre(MenuLine{1, "Preview", false}, MenuLine{2, "Delete...", false},
                            MenuLine{4, "Remove from favorites", false}));

    // Leaving favourites counts as a step back and returns to the folder that was open before.
    pane.goBack();
    EXPECT_FALSE(pane.favoritesMode);
    EXPECT_EQ(pane.rows().size(), 4u);
}

TEST_F(FileBrowser, HeaderSortsAndTheCompactLayoutHasNoSidebar)
{
    // This time lies in 2033, later than the files just written, so the order by date is certain.
    // The pane has read the old time already and needs the rescan.
    juce::File((top / "Take 2.wav").string()).setLastModificationTime(juce::Time(2'000'000'000'000));
    pane.rescan();
    // The sidebar takes 174 and the outer margin 6, so the list starts at x = 180. Header cells
    // are measured from the list's own left edge and must be shifted by that amount.
    const int listX = 6 + 174, modifiedX = listX + browse::headerCells(0, 800 - 12 - 174).modified.getCentreX();
    test::click(pane, {modifiedX, browse::listTop + 10});
    EXPECT_EQ(pane.sortKey(), SortKey::modified);
    EXPECT_FALSE(pane.sortAscending()) << "newest first";
    // Row 0 is still the folder, so the newest file is at row 1.
    EXPECT_EQ(pane.rows()[1].name, "Take 2.wav");
    test::click(pane, {modifiedX, browse::listTop + 10});
    EXPECT_TRUE(pane.sortAscending());

    // A newly chosen date key starts descending, while size starts ascending. Result 0 is what a
    // popup menu gives when it is dismissed, and it must leave the sort as it is.
    pane.sortMenuResult(3); // "Date Added"
    EXPECT_EQ(pane.sortKey(), SortKey::added);
    EXPECT_FALSE(pane.sortAscending());
    pane.sortMenuResult(4); // "Size"
    EXPECT_TRUE(pane.sortAscending());
    pane.sortMenuResult(0);
    EXPECT_EQ(pane.sortKey(), SortKey::size);

    pane.compact = true;
    // The compact list has no header row, so the space of 22 kept for it at the top is removed
    // along with the sidebar.
    pane.listScroll.topInset = 0;
    test::click(pane, {60, browse::listTop + 14});
    EXPECT_EQ(pane.selection().focusIndex, 0) << "the list starts at the left edge";
}

TEST_F(FileBrowser, ARevealWaitsUntilThePaneCanShowIt)
{
    // These files put "hit 29" at row 30, after Kicks and the other hits. Its top is at 30 * 28 =
    // 840, far below a pane of 420.
    for (int i = 0; i < 30; ++i)
        make(top / ("hit " + std::to_string(i) + ".wav"));
    pane.rescan();
    pane.setVisible(false);
    pane.selectFile((top / "hit 29.wav").string());
    EXPECT_EQ(pane.selection().paths.size(), 1u) << "listed, so selected at once";
    // A hidden pane selects at once but holds back the scrolling. Becoming visible carries it out.
    EXPECT_EQ(pane.listScroll.scrollY, 0);
    pane.setVisible(true);
    EXPECT_GT(pane.listScroll.scrollY, 0);
    // The scroll position includes the header's 22 pixels, while the offset counts from the first
    // row.
    EXPECT_EQ(pane.scrollOffset(), pane.listScroll.scrollY - 22);
}

TEST_F(FileBrowser, AnUpdateTagTakesItsOwnClick)
{
    const auto qub = (top / "snare.qub").string();
    std::vector<std::string> clicked;
    pane.onUpdateClicked = [&](const std::string& path) { clicked.push_back(path); };
    EXPECT_TRUE(pane.setUpdatePaths({{qub, {"UPDATE", false}}, {(top / "Take 2.wav").string(), {"UPDATE", false}}}));
    // Setting equal paths again gives false, so a caller can tell that nothing changed.
    EXPECT_FALSE(pane.setUpdatePaths({{qub, {"UPDATE", false}}, {(top / "Take 2.wav").string(), {"UPDATE", false}}}));

    // The list is 614 wide, and row 1 begins below the header of 22 and one row of 28. The tag is
    // then found with the pane's own layout functions, so the test follows changes to the columns.
    const int listWidth = 800 - 12 - 174, rowTop = 22 + 28;
    const auto& row = pane.rows()[1];
    const auto columns = browse::rowColumns(row, rowTop, listWidth, {});
    const auto tag = browse::nameAndTag(row, columns.name, browse::UpdateTag{"UPDATE"}).tag;
    ASSERT_FALSE(tag.isEmpty());
    // The tag's place is relative to the list. The shift moves it by the sidebar and margin (180)
    // and the top of the list into the pane's coordinates.
    test::click(pane, tag.getCentre() + juce::Point<int>(6 + 174, browse::listTop));
    EXPECT_THAT(clicked, ElementsAre(qub));
    EXPECT_TRUE(activated.empty());

    // The same x on the next row hits no tag although an update was set for that path, so the
    // click goes to the file and plays it.
    test::click(pane, rowPoint(2).withX(tag.getCentreX() + 6 + 174));
    EXPECT_EQ(activated.size(), 1u) << "audio files carry no tag";
}

TEST_F(FileBrowser, ACutNameShowsWholeOnHover)
{
    widgets::B6HoverName tag;
    tag.installOn(root);
    const std::string longName = "A very long name of a kick drum recorded far too close to the head.wav";
    make(top / longName);
    pane.rescan();
    // The new file sorts between the folder and the others and moves their rows, so rows are
    // looked up by path here.
    const int longRow = browse::indexOfPath(pane.rows(), (top / longName).string());
    ASSERT_GE(longRow, 0);

    pane.mouseEnter(eventAt(pane, rowPoint(longRow)));
    test::hover(pane, rowPoint(longRow));
    EXPECT_EQ(tag.shownText().toStdString(), longName);
    EXPECT_TRUE(tag.isVisible());
    test::hover(pane, rowPoint(browse::indexOfPath(pane.rows(), (top / "snare.qub").string())));
    EXPECT_FALSE(tag.isVisible()) << "a name that fits needs none";
    test::hover(pane, rowPoint(longRow));
    // Leaving the pane must hide the name as well, since no further move would arrive to do it.
    pane.mouseExit(eventAt(pane, {900, 10}));
    EXPECT_FALSE(tag.isVisible());
}

TEST_F(FileBrowser, MatchScoresTakeTheBestRankedValueOfAPath)
{
    LibraryViewModel model;
    const auto entry = [](std::string path, int percent, bool onMap = true) {
        QubEntry e;
        e.path = std::move(path);
        e.matchPercent = percent;
        e.hasMapPoint = onMap;
        return e;
    };
    // The lanes are searched together: "/a.qub" has 40 in one and 75 in another, and 75 wins. An
    // entry that is not on the map does not count, and 101 is no valid percentage.
    model.lanes.shown[0] = {entry("/a.qub", 40), entry("/b.qub", 90, false), entry("/c.qub", 101)};
    model.lanes.shown[3] = {entry("/a.qub", 75), entry("/d.qub", 0)};
    pane.refreshMatches(model);
    EXPECT_EQ(pane.matchScoreFor("/a.qub"), 75);
    // Zero is a real score and must not be confused with an empty result, which means that there
    // is no score.
    EXPECT_EQ(pane.matchScoreFor("/d.qub"), 0);
    EXPECT_FALSE(pane.matchScoreFor("/b.qub")) << "not on the map";
    EXPECT_FALSE(pane.matchScoreFor("/c.qub"));

    model.shared.mapReady = false;
    // A refresh replaces the old scores, so once the map is not ready even a path scored before
    // has none.
    pane.refreshMatches(model);
    EXPECT_FALSE(pane.matchScoreFor("/a.qub"));
}

TEST_F(FileBrowser, MenusOfTheChromeOpenWhatTheyName)
{
    const auto deep = top / "one" / "two" / "three" / "four" / "five";
    disk::create_directories(deep);
    pane.setSize(420, 420);
    pane.navigateTo(deep.string(), true);
    juce::Image picture(juce::Image::ARGB, 420, 420, true);
    juce::Graphics g(picture);
    // The crumb boxes are read after a paint at the new width, so they match what is on show.
    pane.paint(g);
    const auto& boxes = pane.crumbs();
    const auto collapsed = std::ranges::find_if(boxes, &browse::CrumbBox::isCollapsed);
    ASSERT_NE(collapsed, boxes.end());
    EXPECT_EQ(collapsed->hidden.front().second, "/" + std::next(top.begin())->string())
        << "the folders in between, outermost first";
    // A copy, because choosing the folder navigates and the pane's crumb boxes change with it.
    const auto chosen = collapsed->hidden.back();

    test::click(pane, collapsed->bounds.getCentre());
    test::chooseMenuItem(root, chosen.first);
    EXPECT_EQ(pane.currentFolder().toStdString(), chosen.second);

    test::click(pane, browse::sortPillBounds(420 - 12, false, true).getCentre());
    test::chooseMenuItem(root, "Size");
    EXPECT_EQ(pane.sortKey(), SortKey::size);

    pane.compact = true;
    // In the compact layout the places have no sidebar and open from this button as a menu.
    test::click(pane, browse::navButtonBounds(3).getCentre());
    test::chooseMenuItem(root, "Favorites");
    EXPECT_TRUE(pane.favoritesMode);
    test::click(pane, browse::navButtonBounds(3).getCentre());
    EXPECT_THROW(test::chooseMenuItem(root, "Desktop"), std::runtime_error) << "a place that is not there is disabled";
}

TEST_F(FileBrowser, Pictures)
{
    pane.setUpdatePaths({{(top / "snare.qub").string(), {"UPDATE", false}}});
    // Selects a row, so the picture shows the highlight and the update tag together.
    test::click(pane, rowPoint(2));
    auto full = test::saveSnapshot(pane, "file-browser-full");

    pane.setQuery("kick");
    ASSERT_TRUE(test::pumpUntil([&] { return pane.walk()->isFinished() && pane.rows().size() == 2; }));
    test::saveSnapshot(pane, "file-browser-search");
    pane.setQuery("");

    FileBrowserPane compact;
    compact.compact = true;
    compact.listScroll.topInset = 0;
    compact.setBounds(0, 0, 360, 300);
    compact.navigateTo(topText(), true);
    // Steps to row 0, so that the compact picture has a selected row as well.
    compact.stepFocus(1, false);
    test::saveSnapshot(compact, "file-browser-compact");
    pane.navigateTo((top / "Effect.vst3").string(), true); // a bundle opens as an empty folder
    disk::create_directories(top / "Empty");
    pane.navigateTo((top / "Empty").string(), true);
    auto empty = test::saveSnapshot(pane, "file-browser-empty");
    EXPECT_EQ(full.getWidth(), 800);
    // The point lies in row 0: 24 from the left edge of the list and half of 28 below the header.
    // The full picture has the Kicks folder there and the empty folder has nothing, so equal
    // pixels would mean that the row was not drawn.
    const juce::Point<int> folderIcon{6 + 174 + 24, browse::listTop + 22 + 14};
    EXPECT_NE(full.getPixelAt(folderIcon.x, folderIcon.y), empty.getPixelAt(folderIcon.x, folderIcon.y));
}

} // namespace
} // namespace bt6::ui::library
