#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace bt6::ui::qubedit {

/// How the set editor asks and tells. Buttons are numbered as alert buttons are: with one or two, the first answers
/// 1 and the last 0; with three, 1, 2 and 0. An answer that comes after the editor is gone is dropped by the asker.
/// Message thread.
class OverlayPrompts {
public:
    enum class Look { Plain, Question, Warning };
    /// The button that answered, by the alert numbers above.
    enum class Answer { Last = 0, First = 1, Second = 2 };

    virtual ~OverlayPrompts() = default;

    virtual void ask(Look look, const std::string& title, const std::string& message,
                     const std::vector<std::string>& buttons, std::function<void(Answer)> answered) = 0;

    /// The "Save qub" dialog: `content` below the message, "Save" (`First`) and "Cancel" (`Last`).
    virtual void askWithContent(const std::string& title, const std::string& message,
                                std::unique_ptr<juce::Component> content,
                                std::function<void(Answer, juce::Component& content)> answered) = 0;
};

/// Asynchronous alert windows above `owner`.
class AlertPrompts : public OverlayPrompts {
public:
    explicit AlertPrompts(juce::Component& owner);

    void ask(Look look, const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
             std::function<void(Answer)> answered) override;
    void askWithContent(const std::string& title, const std::string& message, std::unique_ptr<juce::Component> content,
                        std::function<void(Answer, juce::Component& content)> answered) override;

private:
    juce::Component& owner;
};

} // namespace bt6::ui::qubedit
