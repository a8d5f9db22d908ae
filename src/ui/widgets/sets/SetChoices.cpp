/*
 * Turns the library index into a flat, sorted list of hi-hat or tom sounds and searches it.
 * `filterChoices` returns positions in the list it was given, so they hold only while that list
 * keeps its order.
 */
#include "ui/widgets/sets/SetChoices.h"

#include "core/text/Capitals.h"

#include <algorithm>
#include <iterator>
#include <sstream>

namespace bt6::ui::edit::tomqub {

std::vector<Choice> buildChoices(const lib::IndexSnapshot& index, bool hiHat)
{
    std::vector<Choice> choices;
    for (const auto& record : index.records()) {
        if (record.drumType != (hiHat ? lib::DrumType::HiHat : lib::DrumType::Tom) || record.path.empty())
            continue;

        const auto& sounds = record.articulations;
        Choice choice{.path = record.path,
                      .sound = sounds.empty() ? 0 : static_cast<int>(sounds.front().id),
                      .name = record.name,
                      .label = record.name,
                      // A count of 0 may only mean that the set's directory was not read; its samples still play.
                      .previewCountKnown = record.kind == lib::IndexKind::Set && record.previewCount > 0,
                      .previewCount = record.previewCount};
        // A set with one sound or none stays a single row under its own name, without a subtitle.
        if (sounds.size() < 2) {
            choices.push_back(choice);
            continue;
        }
        choice.subtitle = std::to_string(sounds.size()) + " sounds";
        for (const auto& sound : sounds) {
            choice.sound = static_cast<int>(sound.id);
            choice.soundName = sound.name;
            choice.label = record.name + " · " + sound.name;
            choices.push_back(choice);
        }
    }
    // The sounds of one file have equal keys, so only a stable sort keeps them in index order. The
    // path keeps sets of the same name apart.
    std::ranges::stable_sort(
        choices, {}, [](const Choice& choice) { return std::pair(core::asciiUpper(choice.name), choice.path); });
    return choices;
}

std::vector<int> filterChoices(std::span<const Choice> choices, std::string_view search)
{
    // Extraction splits at white space and yields no empty words. A blank search therefore has no
    // words, and every choice matches.
    std::istringstream text(core::asciiUpper(search));
    const std::vector<std::string> words(std::istream_iterator<std::string>(text), {});

    std::vector<int> matches;
    for (int i = 0; i < std::ssize(choices); ++i) {
        const auto label = core::asciiUpper(choices[i].label);
        if (std::ranges::all_of(words, [&](const std::string& word) { return label.find(word) != std::string::npos; }))
            matches.push_back(i);
    }
    return matches;
}

} // namespace bt6::ui::edit::tomqub
