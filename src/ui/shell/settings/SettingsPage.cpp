/*
 * Hosts the settings cards in a vertically scrolling viewport and draws the header, the rules and
 * the version line around them. The model owns the hooks, and the page and its canvas both work
 * through it. Refreshes come from the owner and from changes in the undo history, so an undone
 * setting shows its old value again.
 */
#include "ui/shell/settings/SettingsPage.h"

#include "ui/shell/frame/FrameMetrics.h"

namespace bt6::ui::shell {
namespace {

constexpr int margin = 24;
constexpr int headerTop = 16;
constexpr int headerHeight = 34;
constexpr int footerHeight = 54;
constexpr const char* versionLine = "Brontal 6    Version " BT6_VERSION;

} // namespace

SettingsPage::SettingsPage(Hooks hooks)
    : FocusTakingComponent("Settings", juce::AccessibilityRole::group), model(std::move(hooks))
{
    backPill.onClick = model.hooks.close;
    updateLink.onClick = model.hooks.openUpdatePage;
    // False leaves ownership with this class: the canvas is a member, and the viewport must not
    // delete it.
    viewport.setViewedComponent(&canvas, false);
    viewport.setScrollBarsShown(true, false);
    viewport.setScrollBarThickness(8);
    addAndMakeVisible(backPill);
    addAndMakeVisible(viewport);
    addChildComponent(updateLink);

    if (model.hooks.undoHost != nullptr)
        model.hooks.undoHost->history.addChangeListener(this);
    refresh();
}

SettingsPage::~SettingsPage()
{
    // The history belongs to the undo host and can outlive the page, so it must not keep a pointer
    // to it.
    if (model.hooks.undoHost != nullptr)
        model.hooks.undoHost->history.removeChangeListener(this);
}

void SettingsPage::refresh()
{
    canvas.refresh();
    if (model.hooks.updateStatusText)
        updateLink.setText(model.hooks.updateStatusText());
}

int SettingsPage::contentWidth() const noexcept
{
    // A narrow page lays out for the design width whatever its real width.
    return (isWide() ? getWidth() : designWidth) - margin;
}

int SettingsPage::footerY() const noexcept
{
    return getHeight() - (isWide() ? 0 : footerHeight);
}

void SettingsPage::resized()
{
    constexpr int linkWidth = 420, cardsTop = 74;
    backPill.setBounds(margin, headerTop, 92, headerHeight);
    updateLink.setBounds(isWide() ? juce::Rectangle(contentWidth() - 800, headerTop, linkWidth, headerHeight)
                                  : juce::Rectangle(contentWidth() - linkWidth, footerY() + 12, linkWidth, 30));
    // At a height of 800 on a narrow page the footer starts at 746, leaving 746 - 74 - 6 = 666 for
    // the cards. A very low page still gets 40.
    viewport.setBounds(0, cardsTop, getWidth(), std::max(footerY() - cardsTop - 6, 40));
    // Comes after the viewport's bounds, whose height it passes on as the least height of the
    // canvas.
    canvas.setRoom(getWidth(), viewport.getHeight(), contentWidth());
}

void SettingsPage::paint(juce::Graphics& g)
{
    const auto paintRule = [&](int y) {
        g.setColour(themeColour(ThemeColour::divider));
        g.fillRect(22, y, contentWidth() - 20, 1);
    };

    paintText(g, "SETTINGS", type::headline, ThemeColour::textStrong, {136, headerTop, 420, headerHeight});
    paintRule(66);
    if (isWide()) {
        paintText(g, versionLine, type::body, ThemeColour::text, {contentWidth() - 360, headerTop, 360, headerHeight},
                  juce::Justification::centredRight);
    } else {
        paintRule(footerY());
        paintText(g, versionLine, type::body, ThemeColour::text, {margin, footerY() + 12, 520, 30});
    }
}

bool SettingsPage::keyPressed(const juce::KeyPress& key)
{
    const bool closes = key == juce::KeyPress::escapeKey && model.hooks.close;
    if (closes)
        model.hooks.close();
    // Returning false for other keys lets them travel on to the parent components.
    return closes;
}

} // namespace bt6::ui::shell
