/*
 * Lists the sample library's folders as lines with buttons, and turns a line into a question
 * before its folder is removed. The folders come from a hook; refresh() fetches them, compares
 * them with what is shown and rebuilds the lines only when their buttons could differ. A click on
 * a line's button is posted, then runs its action and the edited callback, which brings refresh()
 * round again. The first REMOVE therefore only sets pendingRemoval, and the next refresh shows the
 * question.
 */
#include "ui/shell/settings/LibraryLocationsList.h"

#include "core/Utf8.h"
#include "core/text/MessageText.h"
#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::shell {
namespace {

constexpr int listTop = 56;
constexpr int lineHeight = 52;
constexpr int linePadding = 12;
constexpr int buttonHeight = 30;
constexpr int noteHeight = 26;

using Folder = SettingsServices::LibraryLocationsView::Row;

/// A scan changes the status again and again, and must not replace a button that is being pressed.
bool sameButForStatus(Folder a, const Folder& b)
{
    a.status = b.status;
    return a == b;
}

} // namespace

/// One folder, or the question whether to remove it.
class LibraryLocationsList::FolderLine final : public TitledComponent {
public:
    FolderLine(const Folder& shown, bool asksToRemove) : TitledComponent(shown.name), asking(asksToRemove) { show(shown); }

    void show(const Folder& shown)
    {
        folder = shown;
        setDescription(folder.status);
        repaint();
    }

    void resized() override
    {
        textArea = getLocalBounds().reduced(linePadding, 0);
        for (auto* button : buttons) {
            const int width = button->bestWidth();
            button->setBounds(textArea.removeFromRight(width).withSizeKeepingCentre(width, buttonHeight));
            textArea.removeFromRight(8);
        }
    }

    void paint(juce::Graphics& g) override
    {
        if (asking)
            return paintLines(g, textArea.withTrimmedRight(4), "Remove " + folder.name + " from your sample library?",
                              ThemeColour::textStrong, "Its files stay where they are.");

        auto area = textArea;
        // The status gets at most half the room, so a long one is cut short before it can crowd
        // out the name and path.
        const int statusWidth = std::min(textWidthCeil(folder.status, type::body) + 2, area.getWidth() / 2);
        paintText(g, folder.status, type::body, folder.missing ? ThemeColour::warning : ThemeColour::text,
                  area.removeFromRight(statusWidth), juce::Justification::centredRight, Overflow::Ellipsis);
        area.removeFromRight(16);
        paintLines(g, area, folder.name, folder.missing ? ThemeColour::text : ThemeColour::textStrong,
                   fittedPath(folder.path, area.getWidth()));
    }

    const bool asking;
    juce::OwnedArray<widgets::B6Button> buttons; ///< From right to left.

private:
    static void paintLines(juce::Graphics& g, juce::Rectangle<int> area, const juce::String& first, ThemeColour colour,
                           const juce::String& second)
    {
        paintText(g, first, type::body, colour, area.withY(7).withHeight(18), juce::Justification::centredLeft, Overflow::Ellipsis);
        paintText(g, second, type::note, ThemeColour::textMuted, area.withY(27).withHeight(17));
    }

    Folder folder;
    juce::Rectangle<int> textArea;
};

// The row must have at least one option: the first is the add button's text.
LibraryLocationsList::LibraryLocationsList(const SettingsRow& shown, SettingsModel& source, std::function<void()> onEdited)
    : SettingsRowView(shown, source), edited(std::move(onEdited)), addLocationButton(shown.options[0])
{
    addLocationButton.setTitle("Add a sample library location");
    addLocationButton.setEnabled(model.hooks.addLibraryLocation != nullptr);
    addLocationButton.onClick = model.hooks.addLibraryLocation;
    addAndMakeVisible(addLocationButton);
}

// Defined here because the array of lines deletes its items, which needs the complete FolderLine.
LibraryLocationsList::~LibraryLocationsList() = default;

juce::String LibraryLocationsList::fittedPath(const juce::String& path, int width)
{
    // Measured in the same font in which FolderLine paints the path, so what fits here fits there.
    return core::utf8(core::elideMiddle(path.toStdString(), [width](const std::string& candidate) {
        return textWidthCeil(core::utf8(candidate), type::note) <= width;
    }));
}

void LibraryLocationsList::refresh()
{
    const auto latest = model.hooks.libraryLocations ? model.hooks.libraryLocations() : View();
    // A folder that is gone or has become fixed takes its open question with it.
    if (std::ranges::none_of(latest.rows, [this](const Folder& folder) { return !folder.fixed && folder.path == pendingRemoval; }))
        pendingRemoval.clear();

    // Compares the question now due with the one last shown, and records the new one in the same
    // step. After a first REMOVE the two differ, so the lines are rebuilt although the folders are
    // the same.
    const bool sameQuestion = std::exchange(shownRemoval, pendingRemoval) == pendingRemoval;
    if (sameQuestion && latest == locations)
        return;

    // When only a status or the note has changed, the lines stay and show() updates them. Lists of
    // different length never count as equal, so the loop below finds one line for each row.
    const bool sameButtons = sameQuestion && std::ranges::equal(latest.rows, locations.rows, sameButForStatus);
    locations = latest;
    if (!sameButtons)
        rebuildLines();
    for (int i = 0; const auto& folder : locations.rows)
        lines[i++]->show(folder);
    repaint();
}

void LibraryLocationsList::rebuildLines()
{
    lines.clear();
    for (const auto& folder : locations.rows) {
        auto* line = lines.add(std::make_unique<FolderLine>(folder, !folder.fixed && folder.path == pendingRemoval));
        addButtons(*line, folder);
        addAndMakeVisible(line);
    }
    // Called directly because the size of this row has not changed, and the new lines have no
    // bounds yet.
    resized();
}

void LibraryLocationsList::addButtons(FolderLine& line, const Folder& folder)
{
    const auto& hooks = model.hooks;
    const auto path = folder.path;
    if (line.asking) {
        // Added first, so CANCEL takes the right end, where REMOVE stood before the question; a
        // second click there cancels.
        addButton(line, "CANCEL", "Keep " + folder.name, true, [this] { pendingRemoval.clear(); });
        addButton(line, "REMOVE", "Confirm removing " + folder.name, true, [this, path] {
            // Cleared before the hook, so that a refresh set off by the hook no longer finds the
            // question open.
            pendingRemoval.clear();
            model.hooks.removeLibraryLocation(path);
        });
        line.buttons.getLast()->danger = true;
        return;
    }

    if (!folder.fixed)
        addButton(line, "REMOVE", "Remove " + folder.name, hooks.removeLibraryLocation != nullptr,
                  [this, path] { pendingRemoval = path; });
    if (folder.missing)
        addButton(line, "RELINK", "Relink " + folder.name, hooks.relocateLibraryLocation != nullptr,
                  [this, path] { model.hooks.relocateLibraryLocation(path); });
}

void LibraryLocationsList::addButton(FolderLine& line, const juce::String& text, const juce::String& title, bool enabled,
                                     std::function<void()> action)
{
    auto* button = line.buttons.add(std::make_unique<widgets::B6Button>(text));
    setNameAndTitle(*button, title);
    button->setEnabled(enabled);
    line.addAndMakeVisible(button);

    // The action or its hook may rebuild the list, which deletes this button, so it waits until the click is over.
    button->onClick = [this, action] {
        // The posted call has its own copy of the action, since the one in onClick goes when a
        // rebuild deletes the button.
        lifetime.post([this, action] {
            action();
            edited();
        });
    };
}

int LibraryLocationsList::wantedHeight() const
{
    // With three folders the list is 3 * 52 + 2 = 158 high and ends at 214, so the row wants 222,
    // or 248 with a note.
    return listBounds().getBottom() + 8 + (locations.note.isEmpty() ? 0 : noteHeight);
}

juce::Rectangle<int> LibraryLocationsList::listBounds() const
{
    return {margin, listTop, getWidth() - 2 * margin, lines.size() * lineHeight + 2};
}

void LibraryLocationsList::resized()
{
    addLocationButton.setBounds(controlArea(addLocationButton.bestWidth()).withY(1));
    auto area = listBounds().withTrimmedTop(1);
    for (auto* line : lines)
        line->setBounds(area.removeFromTop(lineHeight));
}

void LibraryLocationsList::paint(juce::Graphics& g)
{
    const auto list = listBounds();
    paintText(g, row.label, type::menu, ThemeColour::textStrong, list.withRight(addLocationButton.getX() - 12).withY(6).withHeight(20));
    paintText(g, row.hint, type::note, ThemeColour::textMuted, list.withY(34).withHeight(17));
    if (lines.isEmpty())
        return;

    fillAndStrokeThemed(g, list.toFloat(), Theme::cornerRadius, ThemeColour::well, ThemeColour::divider);
    g.setColour(themeColour(ThemeColour::divider));
    for (int i = 1; i < lines.size(); ++i)
        g.fillRect(lines[i]->getBounds().reduced(linePadding, 0).withHeight(1));
    paintText(g, locations.note, type::note, ThemeColour::warning, list.withY(list.getBottom() + 6).withHeight(18),
              juce::Justification::centredLeft, Overflow::Ellipsis);
}

} // namespace bt6::ui::shell
