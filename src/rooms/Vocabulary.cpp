/*
 * Classifies the tokens of a name as channel, dynamics, take, articulation or layer words by
 * looking them up in fixed lists. Each list searched through a hash set gets it on first use, and
 * the public tests combine those lookups with rules for digits, single letters and "rr" codes.
 * Lookups are exact and bytewise against lower-case entries; only the articulation and variation
 * tests retry with folded Latin letters. The lists overlap, "accent" being both dynamics and
 * articulation, so a token can pass several tests. Apart from the sets there is no state, and
 * calls may come in any order.
 */
#include "rooms/Vocabulary.h"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace bt6::rooms {
namespace {

// clang-format off
constexpr std::string_view channelWords[]{"mic", "mics", "ch", "chan", "channel", "oh", "ovh", "overhead", "room", "rm", "amb", "ambient", "close", "spot", "near", "far", "top", "bot", "bottom", "in", "out", "input", "line", "di", "track", "trk", "dyn", "dynamic", "cond", "condenser", "ribbon", "direct", "dir", "hall", "overheads", "ohs", "st", "ohl", "ohr", "over", "stereo", "mono", "cls"};
// Narrower than dynamicsWords: these words can stand as a layer label of their own. The letters
// "p" and "f" are absent but still pass isLayerLabel as single letters.
constexpr std::string_view labelDynamicsWords[]{"soft", "softer", "softest", "med", "medium", "mid", "hard", "harder", "hardest", "loud", "louder", "quiet", "light", "heavy", "max", "min", "full", "ppp", "pp", "mp", "mf", "ff", "fff", "piano", "forte", "fortissimo", "pianissimo"};
// Accented words are listed with and without their accents where both spellings should match,
// since a lookup does not strip accents.
constexpr std::string_view dynamicsWords[]{"soft", "softer", "softest", "med", "medium", "mid", "hard", "harder", "hardest", "loud", "louder", "loudest", "quiet", "light", "lite", "heavy", "max", "min", "full", "ppp", "pp", "p", "mp", "mf", "f", "ff", "fff", "piano", "forte", "fortissimo", "pianissimo", "lo", "low", "hi", "high", "normal", "norm", "gentle", "strong", "weak", "accent", "ghost", "vel", "velo", "velocity", "layer", "lyr", "level", "velocities", "layers", "levels", "accents", "dynamics", "leise", "laut", "lauter", "mittel", "mittellaut", "sanft", "weich", "hart", "stark", "schwach", "kraeftig", "kräftig", "fest", "zart", "betont", "akzent", "geist", "geisternote", "ghostnote", "doux", "douce", "fort", "moyen", "moyenne", "faible", "leger", "legere", "léger", "légère", "lourd", "puissant", "accentue", "accentué", "fantome", "fantôme", "suave", "fuerte", "medio", "media", "debil", "débil", "flojo", "duro", "blando", "ligero", "pesado", "acento", "acentuado", "fantasma", "mezzo", "mezzoforte", "mezzopiano", "debole", "leggero", "pesante", "morbido", "accento", "accentato", "fraco", "leve", "médio", "macio", "zacht", "luid", "middel", "zwaar", "licht", "sterk", "zwak", "spook", "sft", "sfty", "hrd", "hrdr", "lt", "lte", "hv", "hvy", "md", "mdm", "ld", "qt", "nrm", "nml", "str", "wk", "gst", "ghst", "acc", "accnt", "acnt", "mz", "mzf", "mzp", "yowai", "yowaku", "yowame", "jaku", "kyou", "kyo", "tsuyoi", "tsuyoku", "tsuyome", "chuu", "chu", "chuukan", "futsuu", "futsu", "shizuka", "mjuk", "mjukt", "hård", "hårt", "medel", "mellan", "starkt", "svag", "svagt", "lätt", "latt", "tung", "tungt", "spök", "spok", "cicho", "cichy", "głośno", "glosno", "głośny", "glosny", "słaby", "slaby", "słabo", "slabo", "mocny", "mocno", "mocniej", "średni", "sredni", "średnio", "srednio", "lekki", "lekko", "ciężki", "ciezki", "delikatny", "delikatnie", "twardy", "miękki", "miekki", "akcentowany", "whisper", "whispered", "ghosted"};
constexpr std::string_view takeWords[]{"take", "takes", "tk", "alt", "alternate", "rr", "round", "robin", "robins", "var", "variation", "version", "ver", "hit", "hits", "rep", "repeat", "copy", "kopie", "copie", "copia", "reps", "pass", "passes", "run", "runs", "seq", "sequence", "versions", "old", "edited", "normalized", "session", "sessions", "day", "bonus", "unused", "outtake", "outtakes", "wav", "wave", "aif", "aiff", "flac", "mp3"};
constexpr std::string_view articulationWords[]{"center", "centre", "ctr", "edge", "rim", "rimshot", "shot", "rimclick", "sidestick", "side", "stick", "cross", "crossstick", "xstick", "open", "opened", "closed", "half", "halfopen", "semi", "choke", "choked", "bell", "bow", "tip", "shank", "crash", "ride", "ghost", "flam", "ruff", "roll", "buzz", "press", "drag", "splash", "pedal", "foot", "mute", "muted", "damped", "dead", "brush", "brushes", "mallet", "mallets", "hand", "hands", "swirl", "sizzle", "loose", "tight", "shell", "hoop", "accent", "mitte", "rand", "kante", "randschlag", "seitenschlag", "offen", "geschlossen", "halboffen", "glocke", "kuppe", "fell", "fuss", "fuß", "besen", "schlegel", "abgedaempft", "gedaempft", "gedämpft", "bord", "cercle", "ouvert", "ouverte", "ferme", "fermee", "fermé", "fermée", "cloche", "coupole", "pedale", "pédale", "balai", "balais", "baguette", "etouffe", "étouffé", "centro", "borde", "aro", "canto", "abierto", "abierta", "cerrado", "cerrada", "semiabierto", "campana", "cupula", "cúpula", "escobilla", "escobillas", "apagado", "bordo", "cerchio", "aperto", "aperta", "chiuso", "chiusa", "semiaperto", "spazzola", "spazzole", "smorzato", "borda", "aberto", "aberta", "fechado", "fechada", "semiaberto", "vassourinha", "abafado", "midden", "gesloten", "bel", "koepel", "pedaal", "zijkant", "gedempt", "cntr", "cent", "edg", "rs", "rmsht", "rimsht", "rmshot", "xstk", "xstck", "xstik", "xs", "ss", "sstk", "sdstk", "sidestk", "opn", "op", "clsd", "hlf", "hlfop", "hopen", "chk", "chkd", "brsh", "mlt", "fl", "drg", "chushin", "chuushin", "chuusin", "chuuou", "fuchi", "heri", "rimu", "rimushotto", "kurosu", "kurosusutikku", "sutikku", "opun", "oopun", "hiraki", "kurozu", "kuroozu", "tojita", "hanbiraki", "kappu", "beru", "burashi", "mitten", "mitt", "kant", "kanten", "kantslag", "sidoslag", "öppen", "oppen", "öppet", "oppet", "stängd", "stangd", "stängt", "stangt", "halvöppen", "halvoppen", "klocka", "kupol", "visp", "vispar", "środek", "srodek", "krawędź", "krawedz", "obręcz", "obrecz", "otwarty", "otwarta", "zamknięty", "zamkniety", "zamknięta", "zamknieta", "półotwarty", "polotwarty", "dzwon", "pałka", "palka", "pałki", "palki", "miotełki", "miotelki", "sticks", "rod", "rods", "hotrod", "hotrods"};
// Words that make a layer label together with a number, as in "v12". Several, such as "v" and "x",
// are too short to count as a variation without one.
constexpr std::string_view layerWords[]{"v", "vel", "velo", "velocity", "l", "lyr", "layer", "r", "rr", "t", "tk", "take", "alt", "hit", "var", "ver", "rep", "x"};
// clang-format on

using WordSet = std::unordered_set<std::string_view>;

/// The list as a hash set, made on first use.
template <const auto& words>
const WordSet& setOf()
{
    // Each array is its own template argument and so gets its own static set. The views in it
    // point at string literals, which live as long as the program.
    static const WordSet set(std::begin(words), std::end(words));
    return set;
}

const WordSet& channelSet() { return setOf<channelWords>(); }
const WordSet& dynamicsSet() { return setOf<dynamicsWords>(); }
const WordSet& takeSet() { return setOf<takeWords>(); }
const WordSet& articulationSet() { return setOf<articulationWords>(); }
const WordSet& layerSet() { return setOf<layerWords>(); }

bool isLabelDynamicsWord(std::string_view token)
{
    return std::ranges::find(labelDynamicsWords, token) != std::end(labelDynamicsWords);
}

bool isNumberedLayerPrefix(std::string_view text)
{
    // Empty text passes, so a token made of digits alone counts as numbered too.
    return text.empty() || std::ranges::find(layerWords, text) != std::end(layerWords);
}

// Digits go from every place, not just the end: "mic2", "2mic" and "m2ic" all become "mic".
std::string withoutDigits(std::string_view token)
{
    std::string rest;
    for (const char c : token)
        if (!isAsciiDigit(static_cast<unsigned char>(c)))
            rest += c;
    return rest;
}

// Accepts "rr" with one or two letter bytes after it, such as "rra" or "rrab". "rr" alone and
// "rr1" fail.
bool isRrCode(std::string_view token)
{
    if ((token.size() != 3 && token.size() != 4) || !token.starts_with("rr"))
        return false;
    return std::ranges::all_of(token.substr(2), [](char c) { return isLetterByte(static_cast<unsigned char>(c)); });
}

bool startsWithRr(std::string_view token) { return token.size() >= 3 && token.starts_with("rr"); }

// Greedy scan: i moves on at each byte of the longer text that matches the next one wanted, so
// "snr" is found in "snare". An empty shorter text always matches.
bool isSubsequence(std::string_view shorter, std::string_view longer)
{
    std::size_t i = 0;
    for (const char c : longer)
        if (i < shorter.size() && shorter[i] == c)
            ++i;
    return i == shorter.size();
}

} // namespace

bool isChannelWord(std::string_view token) { return channelSet().contains(token); }

// The digit is required, so a plain "mic" fails here. A bare number fails as well, because nothing
// is left to look up.
bool isChannelWordWithNumber(std::string_view token)
{
    return hasDigit(token) && isChannelWord(withoutDigits(token));
}

// Tells whether the token carries a channel number, either joined as in "mic2" or as the "2" of
// "mic", "2". The word "mic" itself gives false, as does an index past the end.
bool isChannelTokenAt(const Words& tokens, std::size_t index)
{
    if (index >= tokens.size())
        return false;
    if (isChannelWordWithNumber(tokens[index]))
        return true;
    return isAllDigits(tokens[index]) && index > 0 && isChannelWord(tokens[index - 1]);
}

Words dropChannelTokens(const Words& tokens)
{
    Words kept;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        // Looks at the input list, not at what was kept, so the channel word still counts after it
        // was dropped. Of "kick", "oh", "l", "mic2", "3" this leaves "kick" and "3": "l" follows
        // "oh", but "mic2" is no plain channel word, so the "3" after it stays.
        const bool followsChannelWord = i > 0 && isChannelWord(tokens[i - 1]);
        const bool singleLetter = token.size() == 1 && isLetterByte(static_cast<unsigned char>(token[0]));
        if (isChannelWord(token) || isChannelWordWithNumber(token) ||
            (followsChannelWord && (isAllDigits(token) || singleLetter)))
            continue;
        kept.push_back(token);
    }
    return kept;
}

// Returns an empty string if there is no stem. Stricter than isChannelWordWithNumber: the digits
// must all follow the letters, so "oh12" gives "oh" while "12oh" and "oh1l" give nothing.
std::string channelStem(std::string_view token)
{
    if (isChannelWord(token))
        return std::string(token);
    // Letter suffixes are accepted for "room" alone. "room1" passes by this test and is handled by
    // the split into letters and digits below.
    if (token.size() == 5 && token.starts_with("room") && (token[4] == 'a' || token[4] == 'b' || token[4] == 'c'))
        return "room";
    std::size_t letters = 0;
    while (letters < token.size() && isLetterByte(static_cast<unsigned char>(token[letters])))
        ++letters;
    // Requires letters first and then nothing but digits; a token of letters only was already
    // looked up whole above.
    if (letters == 0 || letters == token.size() || !isAllDigits(token.substr(letters)))
        return {};
    const std::string_view stem = token.substr(0, letters);
    return isChannelWord(stem) ? std::string(stem) : std::string();
}

// Any digit is enough, wherever it stands in the token.
bool isLayerLabel(std::string_view token)
{
    if (token.empty())
        return false;
    return (token.size() == 1 && isLetterByte(static_cast<unsigned char>(token[0]))) || hasDigit(token) ||
           isRrCode(token) || isLabelDynamicsWord(token);
}

// Labels that are not of one kind should not be taken for steps of the same series. "soft" and
// "mf" are alike, "rra" and "soft" are not, and a single letter goes only with another single
// letter.
bool sameLabelKind(std::string_view a, std::string_view b)
{
    if (!isLayerLabel(a) || !isLayerLabel(b))
        return false;
    if (!hasDigit(a) && !hasDigit(b)) {
        if (a.size() == 1 || b.size() == 1)
            return a.size() == 1 && b.size() == 1;
        // What reaches this point is an rr code or a dynamics word, and no listed dynamics word
        // starts with "rr", so the prefix tells them apart.
        return startsWithRr(a) == startsWithRr(b);
    }
    // Reached as soon as one of the two has a digit; the shapes then decide alone.
    return digitShape(a) == digitShape(b);
}

bool isDynamicsWord(std::string_view token) { return dynamicsSet().contains(token); }
bool isTakeWord(std::string_view token) { return takeSet().contains(token); }

bool isArticulationWord(std::string_view token)
{
    if (articulationSet().contains(token))
        return true;
    // Folding builds a new string, so it is tried only after the exact lookup failed and only if
    // there is something to fold.
    return hasFoldableLatin(token) && articulationSet().contains(foldLatinCase(token));
}

// True for a token that may vary between samples of one sound: dynamics, take or articulation
// words, numbered layers and rr codes. The tests are joined by "or", so their order affects only
// the cost.
bool isVariationToken(std::string_view token)
{
    if (isDynamicsWord(token) || isTakeWord(token))
        return true;
    if (hasFoldableLatin(token)) {
        const std::string folded = foldLatinCase(token);
        if (isDynamicsWord(folded) || isTakeWord(folded))
            return true;
    }
    // Takes the unfolded token because isArticulationWord does its own folding.
    if (isArticulationWord(token))
        return true;
    // "v12" leaves "v" and "12" leaves nothing, and both pass; "kick2" leaves "kick" and does not.
    if (hasDigit(token) && isNumberedLayerPrefix(withoutDigits(token)))
        return true;
    return isRrCode(token);
}

bool layerWord(std::string_view token) { return layerSet().contains(token); }

// Here a is the lowest index the layer word may have, so b must lie above it for the token before
// b to be in range.
bool isLayerNumberAt(const Tokens& tokens, std::size_t a, std::size_t b)
{
    if (a >= b || b >= tokens.size())
        return false;
    const NameToken& before = tokens[b - 1];
    const NameToken& token = tokens[b];
    // The two tokens must touch in the name: "v12" split into "v" and "12" passes, "v 12" does
    // not.
    if (token.start != before.end || before.text.empty() || token.text.empty())
        return false;
    return isLetterByte(static_cast<unsigned char>(before.text.back())) &&
           isAsciiDigit(static_cast<unsigned char>(token.text.front())) && layerWord(before.text);
}

// Equal words are sought over all pairs first, and there digits are allowed. The second pass
// accepts abbreviations, and the result does not depend on which list comes first. If either list
// is empty the answer is false.
bool sharesWordOrAbbreviation(const Words& a, const Words& b)
{
    for (const std::string& x : a)
        for (const std::string& y : b)
            if (x == y)
                return true;
    for (const std::string& x : a)
        for (const std::string& y : b) {
            // A shared first letter is required, and words with digits are left out, so "k1" is
            // not read as short for "k12". A single letter still matches any digit-free word that
            // begins with it.
            if (x.empty() || y.empty() || x[0] != y[0] || hasDigit(x) || hasDigit(y))
                continue;
            // With equal lengths a subsequence would have to be the same word, which the first
            // pass already caught.
            const bool xShorter = x.size() <= y.size();
            if (xShorter ? isSubsequence(x, y) : isSubsequence(y, x))
                return true;
        }
    return false;
}

// Picks out the part of takeWords that marks a copy, so that callers can treat it apart from other
// takes. The match is exact, without folding.
bool isCopyWord(std::string_view token)
{
    return token == "copy" || token == "kopie" || token == "copie" || token == "copia";
}

} // namespace bt6::rooms
