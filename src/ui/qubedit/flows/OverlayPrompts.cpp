/*
 * Shows the editor's questions as JUCE alert windows that return at once and deliver the answer
 * later through a callback. `ask` leaves the window to JUCE, while `askWithContent` builds its own
 * and keeps it alive through the modal callback. Both cast JUCE's button number straight to
 * `Answer`, so the enum's values must match that numbering.
 */
#include "ui/qubedit/flows/OverlayPrompts.h"

#include "core/Utf8.h"

namespace bt6::ui::qubedit {

AlertPrompts::AlertPrompts(juce::Component& component) : owner(component) {}

void AlertPrompts::ask(Look look, const std::string& title, const std::string& message,
                       const std::vector<std::string>& buttons, std::function<void(Answer)> answered)
{
    const auto icon = look == Look::Question  ? juce::MessageBoxIconType::QuestionIcon
                      : look == Look::Warning ? juce::MessageBoxIconType::WarningIcon
                                              : juce::MessageBoxIconType::NoIcon;
    auto options = juce::MessageBoxOptions()
                       .withIconType(icon)
                       .withTitle(core::utf8(title))
                       .withMessage(core::utf8(message))
                       .withAssociatedComponent(&owner);
    // Order matters: the position in `buttons` decides the number that comes back, so two buttons
    // answer 1 and 0.
    for (const auto& button : buttons)
        options = options.withButton(core::utf8(button));
    juce::AlertWindow::showAsync(options, [answered = std::move(answered)](int answer) {
        // Plain notices pass an empty function, which would throw if called.
        if (answered)
            answered(static_cast<Answer>(answer));
    });
}

void AlertPrompts::askWithContent(const std::string& title, const std::string& message,
                                  std::unique_ptr<juce::Component> content,
                                  std::function<void(Answer, juce::Component& content)> answered)
{
    auto window = std::make_unique<juce::AlertWindow>(core::utf8(title), core::utf8(message),
                                                      juce::MessageBoxIconType::NoIcon, &owner);
    // The window does not take ownership of a custom component, so `content` has to be kept alive
    // separately.
    window->addCustomComponent(content.get());
    window->addButton("Save", static_cast<int>(Answer::First), juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("Cancel", static_cast<int>(Answer::Last), juce::KeyPress(juce::KeyPress::escapeKey));
    // `window` is moved into the callback within the call below, so the call needs a raw pointer
    // taken beforehand.
    auto* shown = window.get();
    // The callback owns both window and content until the answer has been handled. They are shared
    // pointers because the lambda is stored in a `std::function`, which must be copyable. The
    // final `false` tells JUCE not to delete the window itself, which would otherwise free it
    // twice.
    shown->enterModalState(
        true,
        juce::ModalCallbackFunction::create([window = std::shared_ptr<juce::AlertWindow>(std::move(window)),
                                             content = std::shared_ptr<juce::Component>(std::move(content)),
                                             answered = std::move(answered)](int answer) {
            // Detaches the content first, so `answered` can read it while it no longer belongs to
            // the closing window.
            window->removeCustomComponent(0);
            if (answered)
                answered(static_cast<Answer>(answer), *content);
        }),
        false);
}

} // namespace bt6::ui::qubedit
