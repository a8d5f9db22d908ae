#pragma once

#include <string_view>

namespace bt6::lib {

/// Whether `text` is XML of the plain kind that JUCE's writer makes: valid UTF-8 without control characters other
/// than tab and line ends, an optional BOM and `<?xml ...?>` declaration, then one element with double-quoted
/// attributes, nested at most 64 deep, holding text, elements and the references &amp; &lt; &gt; &quot; &apos; and
/// &#...; only, and nothing but white space after it. JUCE's reader is kept from anything else, as it can loop for
/// ever or read past its buffer on text that is not well formed. Any thread.
bool isPlainXml(std::string_view text);

} // namespace bt6::lib
