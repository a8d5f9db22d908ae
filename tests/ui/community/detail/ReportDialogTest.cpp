/*
 * Checks the report dialog on its own: picking a reason, sending, closing and the length of the
 * note. The fixture sizes it to 800 × 600, so its card is centred on (400, 300), and records what
 * the two callbacks receive.
 */
#include "ui/community/detail/ReportDialog.h"

#include "support/gui/Controls.h"

#include <gtest/gtest.h>

namespace bt6::ui::community {
namespace {

namespace gui = bt6::test;

struct Dialog : testing::Test {
    Dialog()
    {
        dialog.setBounds(0, 0, 800, 600);
        dialog.onCancel = [this] { ++cancels; };
        dialog.onSend = [this](const std::string& reason, const std::string& note) { sent.push_back(reason + "|" + note); };
    }

    ReportDialog dialog;
    int cancels = 0;
    std::vector<std::string> sent;
};

TEST_F(Dialog, AReasonRowPicksItAndSendHandsOverItsIdAndTheNoteAsTyped)
{
    // Sent before anything is picked, so the first reason goes out with an empty note.
    dialog.send();
    const int cx = 400, cy = 300;
    // The reason rows start 113 above the centre and are 30 high, so row 3 starts at 277 and its
    // middle is y 292.
    gui::click(dialog, {cx - 100, cy - 113 + 30 * 3 + 15});
    EXPECT_EQ(dialog.reason, 3);
    dialog.note.setText("  two\nlines ");
    gui::click(dialog.sendButton);
    EXPECT_EQ(sent, (std::vector<std::string>{"store_samples|", "other|  two\nlines "}));
}

TEST_F(Dialog, TheBackdropEscapeAndCancelCloseButTheCardDoesNot)
{
    gui::click(dialog, {400, 300 + 100});
    EXPECT_EQ(cancels, 0);
    gui::click(dialog, {10, 10});
    gui::click(dialog.cancelButton);
    EXPECT_TRUE(gui::pressKey(dialog, juce::KeyPress::escapeKey));
    // Escape counts without modifiers; with Ctrl it is left unhandled, as is any letter, and the
    // count stays at 3.
    EXPECT_FALSE(gui::pressKey(dialog, juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier));
    EXPECT_FALSE(gui::pressKey(dialog, 'a'));
    EXPECT_EQ(cancels, 3);
}

TEST_F(Dialog, TheNoteTakesAtMostAThousandCharacters)
{
    dialog.note.setText({});
    // Typed and pasted text also goes in at the caret. The character takes two UTF-8 bytes, so
    // this shows that the limit counts characters and not bytes.
    dialog.note.insertTextAtCaret(juce::String::repeatedString("\xc3\xa9", 1200));
    EXPECT_EQ(dialog.note.getTotalNumChars(), ReportDialog::noteLimit);
}

} // namespace
} // namespace bt6::ui::community
