#pragma once

#include "ui/community/ShareLayer.h"
#include "ui/widgets/buttons/B6Button.h"

#include <functional>
#include <optional>
#include <string>

namespace bt6::ui::community {

/// The card that signs in to the store account over the editor: e-mail address, password, CANCEL and SIGN IN. It
/// hands both texts to its sign-in function and clears the password field at once, so the password lives only as
/// long as that call needs it; a refusal comes back as the line above the buttons. Message thread.
class SignInCard : public juce::Component {
public:
    /// Called once: nothing on success, else the text to show.
    using Answer = std::function<void(std::optional<std::string> refusal)>;
    using SignIn = std::function<void(std::string email, std::string password, Answer)>;

    explicit SignInCard(SignIn);
    ~SignInCard() override;

    std::function<void()> onSignedIn;
    std::function<void()> onCancel;

    /// SIGN IN, or Return in a field: nothing while a sign-in runs or a field is empty.
    void submit();
    bool isBusy() const noexcept { return busy; }
    const juce::String& currentRefusal() const noexcept { return refusal; }

    void paint(juce::Graphics&) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void visibilityChanged() override;

    juce::TextEditor email;
    juce::TextEditor password;
    widgets::B6Button signInButton{"SIGN IN", widgets::B6Button::Variant::Primary};
    widgets::B6Button cancelButton{"CANCEL"};

private:
    juce::Rectangle<int> panel() const;
    void answered(std::optional<std::string> refusal);

    SignIn signIn;
    juce::String refusal;
    bool busy = false;
};

/// Shows a sign-in card in the layer, which it leaves on success or CANCEL.
void showSignInCard(ShareLayer&, SignInCard::SignIn);

} // namespace bt6::ui::community
