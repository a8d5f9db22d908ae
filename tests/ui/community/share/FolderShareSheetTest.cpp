/*
 * Drives the folder share sheet with no service behind it: a hand-built model and recording
 * lambdas as hooks take its place. Clicks and typed text go in through the sheet's own controls,
 * and the tests read the result from the model, the hooks' records or the controls. The sheet
 * writes some fields itself, such as the confirmed rights and the tags, and hands other wishes to
 * a hook. After a test changes the model directly, it calls refresh() to bring the controls into
 * line.
 */
#include "ui/community/share/FolderShareSheet.h"

#include "support/MessageLoop.h"
#include "support/gui/Controls.h"

#include <gtest/gtest.h>

namespace bt6::ui::community {
namespace {

using logic::FolderStage;
using logic::MemberState;

// A model in which only the confirmation of rights is missing before sharing: the members are
// listed and read, and the handle is known.
logic::FolderShareModel listedModel()
{
    logic::FolderShareModel model;
    model.folder = "/home/me/Samples/Drums/Snares";
    model.name = "Snares";
    model.description = "Dry ones";
    for (int i = 0; i < 3; ++i) {
        logic::FolderMember m;
        m.path = model.folder + "/s" + std::to_string(i) + ".wav";
        m.name = "s" + std::to_string(i);
        m.listed = m.read = true;
        // A different first byte for each member keeps them from looking like repeats of one
        // another, so all three count in SHARE ALL 3.
        m.contentKey[0] = static_cast<std::uint8_t>(i);
        model.members.push_back(m);
    }
    model.handle.setKnown("drummer");
    return model;
}

// Calls mouseDown directly with a made-up event, so no window or real pointer is needed. The point
// is in the component's own coordinates, and no mouseUp follows.
void clickAt(juce::Component& component, juce::Point<int> at)
{
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    const juce::MouseEvent event(mouse, at.toFloat(), {}, 0, 0, 0, 0, 0, &component, &component, juce::Time(),
                                 at.toFloat(), juce::Time(), 1, false);
    component.mouseDown(event);
}

void paintOnce(juce::Component& component)
{
    // At least one pixel each way, since a component squeezed by a tiny layout may have no size
    // and an image needs some.
    juce::Image image(juce::Image::ARGB, std::max(component.getWidth(), 1), std::max(component.getHeight(), 1), true);
    juce::Graphics g(image);
    component.paintEntireComponent(g, false);
}

TEST(FolderShareSheet, TheFormStartsTheShareOnlyWhenEverythingIsInOrder)
{
    test::startMessageThread();
    auto model = listedModel();
    int shares = 0;
    std::vector<bool> listings;
    std::vector<std::string> auditioned;
    FolderShareHooks hooks;
    hooks.shareAll = [&] { ++shares; };
    hooks.setIncludeSubfolders = [&](bool include) { listings.push_back(include); };
    hooks.previewFile = [&](const std::string& path) { auditioned.push_back(path); };
    FolderShareSheet sheet(model, hooks);
    sheet.setBounds(0, 0, 1400, 900);
    sheet.refresh();
    EXPECT_EQ(sheet.nameEditor().getText(), "Snares");
    EXPECT_EQ(sheet.shareAllButton().getButtonText(), "SHARE ALL 3");
    EXPECT_FALSE(sheet.shareAllButton().isEnabled());
    // triggerClick() only posts a message, so without the pump the count would be 0 whether or not
    // the button was disabled.
    sheet.shareAllButton().triggerClick();
    test::pumpPending();
    EXPECT_EQ(shares, 0);

    clickAt(sheet, sheet.subfoldersRow().getCentre());
    EXPECT_EQ(listings, std::vector<bool>{true});
    EXPECT_FALSE(model.includeSubfolders); // the service lists again; the flag is its to change

    clickAt(sheet, sheet.rightsRow().getCentre());
    EXPECT_TRUE(model.rightsConfirmed);
    EXPECT_TRUE(sheet.shareAllButton().isEnabled());
    sheet.shareAllButton().triggerClick();
    test::pumpPending();
    EXPECT_EQ(shares, 1);

    // The play button of a row auditions its file.
    auto& rows = sheet.filesView();
    ASSERT_EQ(rows.getHeight(), 3 * folderRowHeight);
    // A y of one row height plus 20 falls in the second row, hence members[1]; x = 30 is on its
    // play button.
    clickAt(rows, {30, folderRowHeight + 20});
    EXPECT_EQ(auditioned, std::vector<std::string>{model.members[1].path});
}

// The field tells of a key on a later message: SAVE clicked before that still saves every letter typed.
TEST(FolderShareSheet, SaveClickedRightAfterTheLastKeySavesTheWholeHandle)
{
    test::startMessageThread();
    auto model = listedModel();
    // An empty handle brings up the handle field, which this test needs.
    model.handle.setKnown("");
    std::vector<std::string> saved;
    FolderShareHooks hooks;
    hooks.saveHandle = [&](const std::string& handle) { saved.push_back(handle); };
    FolderShareSheet sheet(model, hooks);
    sheet.setBounds(0, 0, 1400, 900);
    sheet.refresh();
    ASSERT_TRUE(sheet.handleEditor().isVisible());
    sheet.handleEditor().setText("Drumme", juce::sendNotification);
    test::pumpPending();
    // The change message for "r" is still queued when SAVE is clicked. A sheet that relied on the
    // last message would save "Drumme", so the click has to read the field itself.
    sheet.handleEditor().insertTextAtCaret("r");
    test::clickAtOnce(sheet.saveButton());
    test::pumpPending();
    EXPECT_EQ(saved, (std::vector<std::string>{"Drummer"}));
}

TEST(FolderShareSheet, ANinthTagIsRefusedForTheCollectionAndStaysTyped)
{
    test::startMessageThread();
    auto model = listedModel();
    FolderShareSheet sheet(model, {});
    sheet.setBounds(0, 0, 1400, 900);
    auto& field = sheet.tagEditor();
    // Eight tags, each closed by a comma, are taken over and the field is emptied. The ninth has
    // no comma and is entered by the return key, which is handled at once.
    field.setText("one, two,three,four,five,six,seven,eight,", juce::sendNotification);
    test::pumpPending();
    EXPECT_EQ(model.tags.size(), 8u);
    EXPECT_TRUE(field.isEmpty());
    field.setText("nine", juce::sendNotification);
    field.onReturnKey();
    EXPECT_EQ(model.tagError, "A collection can have at most 8 tags.");
    EXPECT_EQ(field.getText(), "nine");
    EXPECT_EQ(model.tags.size(), 8u);
}

TEST(FolderShareSheet, TheRunPageSaysAllSentOnlyWhenEveryMemberWentUp)
{
    test::startMessageThread();
    auto model = listedModel();
    model.order = {0, 1, 2};
    model.stage = FolderStage::running;
    FolderShareSheet sheet(model, {});
    // 40 by 30 is far too small for the layout; painting must cope with that before the usual size
    // follows.
    for (const auto size : {juce::Rectangle<int>(0, 0, 40, 30), juce::Rectangle<int>(0, 0, 1400, 900)}) {
        sheet.setBounds(size);
        sheet.refresh();
        paintOnce(sheet);
    }
    EXPECT_TRUE(sheet.stopButton().isEnabled());
    const std::string keepsGoing = "This keeps going if you close it, and picks up again next time Brontal opens.";
    EXPECT_EQ(folderRunNote(model), keepsGoing);
    for (auto& m : model.members)
        m.state = MemberState::notShared;
    model.members[0].state = MemberState::stopped;
    // Changing member states does not move the stage by itself; updateStage() works it out, and
    // only then does the refreshed sheet disable STOP.
    model.updateStage();
    sheet.refresh();
    EXPECT_FALSE(sheet.stopButton().isEnabled());
    EXPECT_EQ(folderRunNote(model), std::string()); // nothing keeps going
    // No updateStage() is needed here: the note follows the member states, so a single waiting
    // member brings it back.
    model.members[2].state = MemberState::waiting;
    EXPECT_EQ(folderRunNote(model), keepsGoing);
    model.members[0].state = MemberState::live;
    model.members[1].state = model.members[2].state = MemberState::sent;
    EXPECT_STREQ(folderRunNote(model), "Every QUB of this folder has been sent.");
    model.order.clear();
    EXPECT_STREQ(folderRunNote(model), "Every QUB of this folder has been sent.");
}

TEST(FolderShareSheet, BreadcrumbKeepsTheLastThreeParts)
{
    // The drive and "Users" are dropped, leaving three parts.
    EXPECT_EQ(breadcrumbOf("C:\\Users\\me\\Samples\\Kicks"), "me \xE2\x80\xBA Samples \xE2\x80\xBA Kicks");
    // Doubled and trailing slashes make empty parts, which are left out.
    EXPECT_EQ(breadcrumbOf("/a//b/"), "a \xE2\x80\xBA b");
}

} // namespace
} // namespace bt6::ui::community
