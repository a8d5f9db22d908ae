/*
 * Guesses a drum type by comparing whole words of a name with fixed tables. Names are first cut
 * into lower-case runs of letters, and the first word or word pair with a meaning decides. For a
 * path, the file's stem is asked first and then its folders outward, until one answers.
 */
#include "sources/names/DrumTypeGuess.h"

#include "platform/PathText.h"

#include <algorithm>
#include <span>

namespace bt6::lib {
namespace {

constexpr int foldersAsked = 8;

struct Meaning {
    std::string_view text;
    DrumType type;
};

using enum DrumType;

constexpr Meaning categories[]{
    {"Bass Drums", Kick}, {"Snare Drums", Snare}, {"Hi-Hats", HiHat}, {"Toms", Tom}, {"Cymbals", Cymbal}};

constexpr Meaning keywords[]{
    {"kick", Kick},      {"kicks", Kick}, {"bd", Kick},     {"bassdrum", Kick}, {"bassdrums", Kick}, {"snare", Snare},
    {"snares", Snare},   {"sd", Snare},   {"hat", HiHat},   {"hats", HiHat},    {"hh", HiHat},       {"hihat", HiHat},
    {"hihats", HiHat},   {"tom", Tom},    {"toms", Tom},    {"ride", Cymbal},   {"rides", Cymbal},   {"crash", Cymbal},
    {"crashes", Cymbal}, {"cym", Cymbal}, {"cyms", Cymbal}, {"cymbal", Cymbal}, {"cymbals", Cymbal}};

// The match is exact, including case, so keywords must be stored in lower case, as `nameWords`
// delivers them.
DrumType lookUp(std::span<const Meaning> table, std::string_view text)
{
    const auto found = std::ranges::find(table, text, &Meaning::text);
    return found == table.end() ? Unknown : found->type;
}

bool isLower(char c)
{
    return c >= 'a' && c <= 'z';
}

bool isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

// Needs `at` > 0; `nameWords` asks only inside a word. In "HHOpen" the second H starts nothing, as
// "O" follows it, but the O does, as "p" follows.
bool startsCamelWord(std::string_view name, std::size_t at)
{
    return isUpper(name[at]) && (isLower(name[at - 1]) || (at + 1 < name.size() && isLower(name[at + 1])));
}

} // namespace

std::vector<std::string> nameWords(std::string_view name, bool splitCamel)
{
    std::vector<std::string> words;
    bool inWord = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool isLetter = isLower(c) || isUpper(c);
        if (isLetter) {
            if (!inWord || (splitCamel && startsCamelWord(name, i)))
                words.emplace_back();
            words.back() += isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
        }
        // Digits and punctuation end a word: "Kick01" gives "kick".
        inWord = isLetter;
    }
    return words;
}

DrumType drumTypeFromCategory(std::string_view folderName)
{
    return lookUp(categories, folderName);
}

DrumType guessDrumType(std::string_view name)
{
    // Without camel splitting, "HiHat" is looked up as "hihat".
    const auto words = nameWords(name, false);
    for (std::size_t i = 0; i < words.size(); ++i) {
        // "bass" alone is no keyword; it needs "drum" or "drums" right after it.
        if (words[i] == "bass" && i + 1 < words.size() && (words[i + 1] == "drum" || words[i + 1] == "drums"))
            return Kick;
        if (const DrumType type = lookUp(keywords, words[i]); type != Unknown)
            return type;
    }
    return Unknown;
}

DrumType guessDrumTypeFromPath(const std::string& path)
{
    DrumType type = guessDrumType(fs::fileStem(path));
    std::string folder = fs::parentPath(path);
    // Ends at the first answer, after eight folders, or when no parent is left.
    for (int level = 0; type == Unknown && level < foldersAsked && !folder.empty(); ++level) {
        const std::string name = fs::fileName(folder);
        type = drumTypeFromCategory(name);
        if (type == Unknown)
            type = guessDrumType(name);
        folder = fs::parentPath(folder);
    }
    return type;
}

} // namespace bt6::lib
