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

    virtual ~OverlayPrompts() = default;

    virtual void ask(Look look, const std::string& title, const std::string& message,
                     const std::vector<std::string>& buttons, std::function<void(int answer)> answered) = 0;

    /// The "Save qub" dialog: `content` below the message, "Save" (1) and "Cancel" (0).
    virtual void askWithContent(const std::string& title, const std::string& message,
                                std::unique_ptr<juce::Component> content,
                                std::function<void(int answer, juce::Component& content)> answered) = 0;
};

/// Asynchronous alert windows above `owner`.
class AlertPrompts : public OverlayPrompts {
public:
    explicit AlertPrompts(juce::Component& owner);

    void ask(Look look, const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
             std::function<void(int answer)> answered) override;
    void askWithContent(const std::string& title, const std::string& message, std::unique_ptr<juce::Component> content,
                        std::function<void(int answer, juce::Component& content)> answered) override;

private:
    juce::Component& owner;
};

} // namespace bt6::ui::qubedit
