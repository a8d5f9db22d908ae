/*
 * Builds a quoted JSON string in one pass, escaping byte by byte.
 */
#include "store/json/JsonWriter.h"

namespace bt6::core::store::json {

std::string quote(std::string_view utf8)
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        // The unsigned copy keeps bytes from 0x80 up out of the control range where char is
        // signed.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (byte < 0x20) {
            out += "\\u00";
            out += hexDigits[byte >> 4];
            out += hexDigits[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

} // namespace bt6::core::store::json
