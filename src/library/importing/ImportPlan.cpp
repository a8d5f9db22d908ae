/*
 * Groups the chosen files into planned sets. planImport lists each folder and passes the files to
 * one Planner, which drops repeats, gives a qub file a set of its own and adds an audio file to
 * the set of its folder and sound name. The sound name is the file stem without its take words and
 * numbers, so takes of one sound meet under one key.
 */
#include "library/importing/ImportPlan.h"

#include "platform/Files.h"
#include "platform/PathText.h"

#include <juce_core/juce_core.h>

#include <set>

namespace bt6::lib::libimport {

namespace {

constexpr auto digits = "0123456789";

/// A word that tells takes of one sound apart, with or without a number after it.
bool isTakeWord(const juce::String& word)
{
    static const auto takeWords = juce::StringArray::fromTokens(
        "v vel rr take hit l r pp p mp mf f ff softest soft med medium hard hardest loud quiet "
        "rim rimshot sidestick flam ghost room",
        false);
    // "v12" becomes "v" and "03" becomes nothing; both count as take words.
    const juce::String letters = word.trimCharactersAtEnd(digits);
    return letters.isEmpty() || takeWords.contains(letters, true);
}

/// "Snare" for "Snare_soft_03", and "Tom 2" for "Tom 2 hard"; empty when nothing is left.
std::string soundName(const std::string& path)
{
    auto words = juce::StringArray::fromTokens(juce::String(fs::fileStem(path)), " _-.", {});
    words.removeEmptyStrings();

    juce::StringArray kept;
    for (int i = 0; i < words.size(); ++i) {
        const bool isLast = i == words.size() - 1;
        // "Tom 2 hard" keeps its 2, but in "Tom 2" the 2 comes last and is a take number. For the
        // first word, JUCE answers index -1 with an empty string.
        const bool numbersATom = !isLast && words[i].containsOnly(digits) && words[i - 1].endsWithIgnoreCase("tom");
        if (numbersATom || !isTakeWord(words[i]))
            kept.add(isLast ? words[i].trimCharactersAtEnd(digits) : words[i]);
    }
    return kept.joinIntoString(" ").toStdString();
}

class Planner {
public:
    void add(const std::string& path)
    {
        if (!seen.insert(path).second)
            return;
        if (fs::isAudioFileExtension(path))
            addTake(path);
        else if (fs::lowerExtension(path) == "qub")
            plan.sets.push_back({{path}});
        else
            ++plan.notAudioCount;
    }

    ImportPlan plan;

private:
    void addTake(const std::string& path)
    {
        const std::string folder = fs::parentPath(path), name = soundName(path);
        // An index stays right while the vector grows, where a pointer would not. Lower case lets
        // "Snare" and "snare" share a set under the first spelling.
        const auto [sound, isNew] = setOfSound.try_emplace({folder, fs::asciiLower(name)}, plan.sets.size());
        if (isNew)
            plan.sets.push_back({{}, name.empty() ? fs::fileName(folder) : name});
        plan.sets[sound->second].files.push_back(path);
    }

    std::set<std::string> seen;
    std::map<std::pair<std::string, std::string>, std::size_t> setOfSound;
};

} // namespace

ImportPlan planImport(std::span<const std::string> paths, const CancelCheck& cancelled,
                      const std::function<void(std::size_t)>& onFound)
{
    Planner planner;
    for (const std::string& path : paths) {
        const bool isFolder = fs::stat(path).isDirectory;
        for (const auto& file : isFolder ? listIndexableFiles(path, true, cancelled) : std::vector{fs::absolutePath(path)})
            planner.add(file);
        onFound(planner.plan.sets.size());
    }

    // The derived name is for groups: "Snare_soft_03.wav" alone is not renamed "Snare".
    for (PlannedSet& set : planner.plan.sets)
        if (set.files.size() == 1)
            set.name.clear();
    return std::move(planner.plan);
}

} // namespace bt6::lib::libimport
