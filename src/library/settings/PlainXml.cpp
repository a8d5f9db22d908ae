/*
 * Checks text against a small XML grammar by recursive descent, without building a tree. All the
 * parsing methods share one position in the text, which moves forward only, and a false from any
 * of them ends the whole check. The structure is walked first, byte by byte; a second pass then
 * checks that every byte belongs to an allowed UTF-8 character.
 */
#include "library/settings/PlainXml.h"

#include <cstdint>

namespace bt6::lib {
namespace {

// Bounds the recursion of element, and with it the stack. The root has depth 0, so an element at
// depth 64, the 65th level, is refused.
constexpr int deepestNesting = 64;

/// The length of the UTF-8 character at the start of `text`, or 0 when it is not valid or not allowed in XML.
std::size_t characterLength(std::string_view text)
{
    const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(text[at]); };
    // Needs at least one byte of text, which the loop in isValidText ensures.
    const std::uint8_t first = byte(0);
    if (first < 0x80)
        return first >= 0x20 || first == '\t' || first == '\n' || first == '\r' ? 1 : 0;
    const std::size_t length = first >= 0xc2 && first <= 0xdf ? 2 : first >= 0xe0 && first <= 0xef ? 3
                               : first >= 0xf0 && first <= 0xf4                                    ? 4
                                                                                                    : 0;
    if (length == 0 || text.size() < length)
        return 0;
    // Keeps the payload bits of the first byte: five for a length of 2, four for 3, three for 4.
    // E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
    std::uint32_t value = first & (0x7fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80)
            return 0;
        value = (value << 6) | (byte(i) & 0x3fu);
    }
    // The smallest value that needs each length, indexed by length. E0 80 80 decodes to 0, below
    // 0x800, and is refused as overlong.
    const std::uint32_t least[]{0, 0, 0x80, 0x800, 0x10000};
    const bool isSurrogate = value >= 0xd800 && value <= 0xdfff;
    return value >= least[length] && value <= 0x10ffff && !isSurrogate ? length : 0;
}

class Reader {
public:
    explicit Reader(std::string_view source) : text(source) {}

    bool document()
    {
        if (text.starts_with("\xEF\xBB\xBF"))
            at = 3;
        if (rest().starts_with("<?xml")) {
            const auto end = text.find("?>", at);
            // The search starts at 1 to pass over the declaration's own '<'. Any other before the
            // "?>" means that the declaration was not closed where it should be.
            if (end == std::string_view::npos || text.substr(at, end - at).find('<', 1) != std::string_view::npos)
                return false;
            at = end + 2;
        }
        skipSpace();
        if (!element(0))
            return false;
        skipSpace();
        return at == text.size() && isValidText();
    }

private:
    std::string_view rest() const { return text.substr(at); }
    bool ahead(char c) const { return at < text.size() && text[at] == c; }

    bool take(std::string_view what)
    {
        if (!rest().starts_with(what))
            return false;
        at += what.size();
        return true;
    }

    bool skipSpace()
    {
        const auto start = at;
        while (ahead(' ') || ahead('\t') || ahead('\n') || ahead('\r'))
            ++at;
        return at > start;
    }

    // Empty, with the position unmoved, when no name starts here; the callers take that as an
    // error.
    std::string_view name()
    {
        const auto isStart = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'; };
        const auto isPart = [&](char c) { return isStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; };
        const auto start = at;
        if (at < text.size() && isStart(text[at]))
            while (at < text.size() && isPart(text[at]))
                ++at;
        return text.substr(start, at - start);
    }

    bool reference()
    {
        for (const std::string_view entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"})
            if (take(entity))
                return true;
        if (!take("&#"))
            return false;
        const bool hex = take("x");
        const auto start = at;
        // At most eight digits are taken, so a ninth stands where the ';' must be and the
        // reference fails.
        while (at < text.size() && at - start < 8
               && ((text[at] >= '0' && text[at] <= '9')
                   || (hex && ((text[at] >= 'a' && text[at] <= 'f') || (text[at] >= 'A' && text[at] <= 'F')))))
            ++at;
        return at > start && take(";");
    }

    /// Text up to `stop` or '<', with references.
    bool characters(char stop)
    {
        while (at < text.size() && text[at] != '<' && text[at] != stop)
            if (text[at] == '&' ? !reference() : (++at, false))
                return false;
        return true;
    }

    bool element(int depth)
    {
        if (depth >= deepestNesting || !take("<"))
            return false;
        const auto tag = name();
        if (tag.empty())
            return false;
        for (;;) {
            const bool spaced = skipSpace();
            if (take("/>"))
                return true;
            if (take(">"))
                break;
            // White space must come before each attribute, so a="1"b="2" is refused at b.
            if (!spaced || name().empty())
                return false;
            skipSpace();
            if (!take("="))
                return false;
            skipSpace();
            if (!take("\"") || !characters('"') || !take("\""))
                return false;
        }
        for (;;) {
            if (!characters('<'))
                return false;
            // Tried before a child element, which also begins with '<'. Comments, CDATA and
            // processing instructions fall through to element, where the name comes out empty and
            // the text is refused.
            if (take("</"))
                break;
            if (!element(depth + 1))
                return false;
        }
        if (name() != tag)
            return false;
        skipSpace();
        return take(">");
    }

    bool isValidText() const
    {
        for (std::size_t i = 0; i < text.size();) {
            const auto length = characterLength(text.substr(i));
            if (length == 0)
                return false;
            i += length;
        }
        return true;
    }

    std::string_view text;
    std::size_t at = 0;
};

} // namespace

bool isPlainXml(std::string_view text)
{
    return Reader(text).document();
}

} // namespace bt6::lib
