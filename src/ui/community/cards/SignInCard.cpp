/*
 * Asks for an e-mail address and a password in a centred panel and hands them to a sign-in
 * function supplied by the caller. The function answers later with nothing for success or with a
 * text for a refusal. While an answer is pending the card refuses further submissions; a refusal
 * opens it for another try. The helper at the end puts the card on a layer and makes both success
 * and cancelling close it.
 */
#include "ui/community/cards/SignInCard.h"

#include "ui/community/PlainEscape.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::community {
namespace {

constexpr TypeSpec titleType = type::section;
constexpr TypeSpec labelType = type::caps;
constexpr TypeSpec bodyType = type::bodySmall;
constexpr int panelWidth = 440, panelHeight = 300, innerWidth = 400, fieldHeight = 34;
constexpr int emailLimit = 254, passwordLimit = 1024;
constexpr juce::juce_wchar passwordMask = 0x2022;

// Applied on each paint so that the fields follow the theme's current colours.
void styleField(juce::TextEditor& field)
{
    field.setColour(juce::TextEditor::backgroundColourId, themeColour(ThemeColour::well));
    field.setColour(juce::TextEditor::textColourId, themeColour(ThemeColour::text));
    field.setColour(juce::TextEditor::outlineColourId, themeColour(ThemeColour::outline));
    field.setColour(juce::TextEditor::focusedOutlineColourId, themeColour(ThemeColour::outlineHover));
    field.setColour(juce::CaretComponent::caretColourId, themeColour(ThemeColour::accent));
}

} // namespace

SignInCard::SignInCard(SignIn run) : signIn(std::move(run))
{
    setName("Store sign in");
    setTitle("Sign in to the Brontal Store");
    setWantsKeyboardFocus(true);
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);

    email.setTitle("E-mail address");
    email.setInputRestrictions(emailLimit);
    password.setTitle("Password");
    password.setInputRestrictions(passwordLimit);
    password.setPasswordCharacter(passwordMask);
    for (auto* field : {&email, &password}) {
        field->setFont(makeFont(type::body));
        field->setIndents(10, 8);
        // The text fields handle Return and Escape themselves, so the card's own keyPressed() does
        // not cover them while one has the focus.
        field->onReturnKey = [this] { submit(); };
        field->onEscapeKey = [this] {
            if (onCancel)
                onCancel();
        };
        addAndMakeVisible(*field);
    }
    email.setExplicitFocusOrder(1);
    password.setExplicitFocusOrder(2);

    signInButton.onClick = [this] { submit(); };
    cancelButton.onClick = [this] {
        if (onCancel)
            onCancel();
    };
    addAndMakeVisible(signInButton);
    addAndMakeVisible(cancelButton);
}

SignInCard::~SignInCard() = default;

void SignInCard::submit()
{
    // Spaces around the address are dropped, but the password is passed exactly as typed.
    const auto address = email.getText().trim().toStdString();
    auto secret = password.getText().toStdString();
    // Disabling the button is not enough, because Return in a field also leads here; `busy` stops
    // a second request.
    if (busy || !signIn || address.empty() || secret.empty())
        return;
    // The field is emptied before the request starts, so another try needs the password typed
    // again.
    password.clear();
    // The state is set before the call, so an answer that arrives before signIn returns is not
    // overwritten.
    busy = true;
    refusal.clear();
    signInButton.setEnabled(false);
    repaint();
    // The card may be closed while the request runs; its answer is then dropped.
    signIn(address, std::move(secret), [card = juce::Component::SafePointer(this)](std::optional<std::string> answer) {
        if (card != nullptr)
            card->answered(std::move(answer));
    });
}

void SignInCard::answered(std::optional<std::string> answer)
{
    busy = false;
    signInButton.setEnabled(true);
    // No value means success. The callback may lead to the card's removal, so nothing of the card
    // is touched after it.
    if (!answer) {
        if (onSignedIn)
            onSignedIn();
        return;
    }
    refusal = juce::String::fromUTF8(answer->c_str());
    repaint();
    password.grabKeyboardFocus();
}

juce::Rectangle<int> SignInCard::panel() const
{
    // The panel keeps its size in any component: 800 by 600 puts it at 180, 150. A smaller
    // component than the panel cuts it off.
    return {getWidth() / 2 - panelWidth / 2, getHeight() / 2 - panelHeight / 2, panelWidth, panelHeight};
}

void SignInCard::resized()
{
    const auto p = panel();
    const int x = p.getX() + 20;
    email.setBounds(x, p.getY() + 82, innerWidth, fieldHeight);
    password.setBounds(x, p.getY() + 150, innerWidth, fieldHeight);
    const int s = signInButton.bestWidth(), c = cancelButton.bestWidth();
    // Placed from the right: SIGN IN ends at the fields' right edge, and the cancel button ends 10
    // pixels before it.
    signInButton.setBounds(x + innerWidth - s, p.getBottom() - 52, s, 32);
    cancelButton.setBounds(signInButton.getX() - c - 10, p.getBottom() - 52, c, 32);
}

void SignInCard::paint(juce::Graphics& g)
{
    for (auto* field : {&email, &password})
        styleField(*field);
    g.fillAll(themeColour(ThemeColour::scrim));
    const auto p = panel();
    fillAndStrokeThemed(g, p.toFloat(), Theme::cardRadius, ThemeColour::popup, ThemeColour::outline);
    const int x = p.getX() + 20;
    paintText(g, "SIGN IN TO THE BRONTAL STORE", titleType, ThemeColour::accent, {x, p.getY() + 8, innerWidth, 44});
    paintText(g, "E-MAIL", labelType, ThemeColour::textMuted, {x, p.getY() + 60, innerWidth, 18});
    paintText(g, "PASSWORD", labelType, ThemeColour::textMuted, {x, p.getY() + 128, innerWidth, 18});
    // The status line starts 194 below the panel's top (150 + 34 + 10) and ends at 214, clear of
    // the buttons at 248.
    const int lineTop = password.getBottom() + 10;
    if (busy)
        paintText(g, "Signing in\xe2\x80\xa6", bodyType, ThemeColour::textMuted, {x, lineTop, innerWidth, 20},
                  juce::Justification::centredLeft, Overflow::Ellipsis);
    else if (refusal.isNotEmpty())
        paintText(g, refusal, bodyType, ThemeColour::warning, {x, lineTop, innerWidth, 20},
                  juce::Justification::centredLeft, Overflow::Ellipsis);
}

bool SignInCard::keyPressed(const juce::KeyPress& key)
{
    if (!isPlainEscape(key))
        return false;
    if (onCancel)
        onCancel();
    return true;
}

void SignInCard::mouseDown(const juce::MouseEvent& event)
{
    // A click on the dimmed area around the panel cancels, also while a request is running.
    if (!panel().contains(event.getPosition()) && onCancel)
        onCancel();
}

void SignInCard::visibilityChanged()
{
    if (isShowing())
        email.grabKeyboardFocus();
}

void showSignInCard(ShareLayer& layer, SignInCard::SignIn signIn)
{
    auto card = std::make_unique<SignInCard>(std::move(signIn));
    juce::Component::SafePointer<ShareLayer> shown(&layer);
    // Both callbacks run inside the card's own handlers, and closing at once would destroy the
    // card beneath them. The safe pointer covers a layer that has gone before the callback runs.
    const auto close = [shown] {
        if (shown != nullptr)
            shown->closeLater();
    };
    card->onSignedIn = close;
    card->onCancel = close;
    layer.show(std::move(card));
}

} // namespace bt6::ui::community
