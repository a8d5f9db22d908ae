/*
 * Offers to save, discard or cancel, and asks for a name when saving needs one. The first save
 * request then only reveals the name field and enlarges the card; a later one reports the answer
 * if the cleaned name is not empty. Every answer is claimed first, so only one gets through.
 */
#include "ui/widgets/overlay/UnsavedLoadPrompt.h"

#include "ui/widgets/theme/B6LookAndFeel.h"

namespace bt6::ui::shell {
namespace {

using unsavedload::Answer;

constexpr int askingHeight = 136;
constexpr int namingHeight = 180;

juce::String setNameFrom(const juce::String& typed)
{
    const juce::String extension = ".qub";
    // Trimming comes first, so that trailing spaces can't hide the extension: " Kick.QUB " becomes
    // "Kick".
    const auto name = juce::File::createLegalFileName(typed.trim());
    return name.endsWithIgnoreCase(extension) ? name.dropLastCharacters(extension.length()) : name;
}

} // namespace

// The base is built first and takes the closing hook; the remaining hooks are then moved into the
// member.
UnsavedLoadPrompt::UnsavedLoadPrompt(Hooks given)
    : PromptCard("Save changes", given.question, std::move(given.onClosed)), hooks(std::move(given))
{
    saveButton.onClick = nameEditor.onReturnKey = [this] { requestSave(); };
    cancelButton.onClick = nameEditor.onEscapeKey = [this] { answer(Answer::Cancel); };
    discardButton.onClick = [this] { answer(Answer::Discard); };
    for (auto* button : {&saveButton, &discardButton, &cancelButton})
        addAndMakeVisible(button);

    setNameAndTitle(nameEditor, "Save as");
    widgets::styleTextField(nameEditor);
    nameEditor.setJustification(juce::Justification::centredLeft);
    nameEditor.setIndents(8, 0);
    nameEditor.setText(hooks.suggestedName, false);
    addChildComponent(nameEditor);
    setSize(cardWidth, askingHeight);
}

void UnsavedLoadPrompt::requestSave()
{
    // Once answered, this goes straight to the claim, which fails, so the name field doesn't open.
    if (!hooks.needsName || isAnswered())
        return answer(Answer::Save);

    const auto name = setNameFrom(nameEditor.getText());
    // A suggested name alone is not enough: the field must already be visible, so the user sees
    // the name before it is used.
    if (nameEditor.isVisible() && name.isNotEmpty())
        answer(Answer::Save, name);
    else
        focusNameField();
}

void UnsavedLoadPrompt::focusNameField()
{
    nameEditor.setVisible(true);
    nameEditor.selectAll();
    // Growing from 136 to 180 moves the button row from y = 86 to 130, clear of the field, which
    // ends at 107.
    setSize(cardWidth, namingHeight);
    if (nameEditor.isShowing())
        nameEditor.grabKeyboardFocus();
}

void UnsavedLoadPrompt::answer(Answer choice, const juce::String& name)
{
    if (claimAnswer() && hooks.onAnswer)
        hooks.onAnswer(choice, name.toStdString());
}

void UnsavedLoadPrompt::paint(juce::Graphics& g)
{
    PromptCard::paint(g);
    paintText(g, "Your edits will be lost if you don't save them.", type::body, ThemeColour::textMuted,
              {margin, textTop, contentWidth, 20});
    if (nameEditor.isVisible())
        paintText(g, "Save as:", type::body, ThemeColour::text, {margin, 74, 80, 38});
}

void UnsavedLoadPrompt::resized()
{
    // Takes the left end of what the other two buttons leave of the row.
    discardButton.setBounds(layOutButtons({&saveButton, &cancelButton}).removeFromLeft(discardButton.bestWidth()));
    nameEditor.setBounds(110, 79, 328, 28);
}

bool UnsavedLoadPrompt::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey)
        requestSave();
    else if (key == juce::KeyPress::escapeKey)
        answer(Answer::Cancel);
    else
        return false;
    return true;
}

} // namespace bt6::ui::shell
