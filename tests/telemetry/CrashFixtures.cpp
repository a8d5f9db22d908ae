/*
 * Builds in memory the files and upload bodies that crash handling deals with, and writes such
 * bytes to disk with a chosen time. The binary formats are laid out through `put32`, which grows
 * the buffer as needed, so offsets are taken from the current size just before a block is added. A
 * minidump made here can go into a multipart body or be handed to `writeFile`.
 */
#include "telemetry/CrashFixtures.h"

#include "telemetry/FileStamp.h"

namespace bt6::test {
namespace {

// Writes the low byte first whatever the machine's own order: 0xA793 at 4 becomes 93 A7 00 00. A
// gap between the old end and `at` is filled with zeros, and bytes already there are overwritten.
void put32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    if (bytes.size() < at + 4)
        bytes.resize(at + 4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Puts a zero byte after each input byte, which is UTF-16 for ASCII text only; "host" becomes 8
// bytes.
std::string utf16(const std::string& text)
{
    std::string wide;
    for (const char c : text) {
        wide.push_back(c);
        wide.push_back('\0');
    }
    return wide;
}

} // namespace

std::string makeMinidump(const MinidumpSpec& spec)
{
    constexpr std::uint32_t headerBytes = 32, entryBytes = 12;
    const std::uint32_t streams = spec.withException ? 3 : 2;
    std::string bytes = "MDMP";
    put32(bytes, 4, 0xA793);
    put32(bytes, 8, streams);
    put32(bytes, 12, headerBytes);
    put32(bytes, 20, spec.timeStampSeconds);
    // Reserves the directory, which is filled in last, once sizes and offsets are known. With an
    // exception the streams start at 32 + 3 * 12 = 68, without one at 56.
    bytes.resize(headerBytes + entryBytes * streams, '\0');

    // Module list: count, 108-byte records, then the names.
    const auto moduleList = static_cast<std::uint32_t>(bytes.size());
    const auto count = static_cast<std::uint32_t>(spec.modules.size());
    put32(bytes, moduleList, count);
    // Makes room for all records at once, so that the names can be appended behind them without
    // moving any.
    bytes.resize(moduleList + 4 + 108 * count, '\0');
    for (std::uint32_t k = 0; k < count; ++k) {
        const auto name = static_cast<std::uint32_t>(bytes.size());
        const auto wide = utf16(spec.modules[k]);
        put32(bytes, name, static_cast<std::uint32_t>(wide.size()));
        bytes += wide;
        // The record holds the name's offset from the start of the dump, not from the list. With
        // the default spec the only name lies at 68 + 4 + 108 = 180, starting with its length in
        // bytes, 60.
        put32(bytes, moduleList + 4 + 108 * k + 20, name);
    }
    const auto moduleListSize = static_cast<std::uint32_t>(bytes.size()) - moduleList;

    const auto misc = static_cast<std::uint32_t>(bytes.size());
    // A zero id or start counts as not given and leaves its bit off; an id without a start gives
    // 1, both give 3.
    const std::uint32_t flags = (spec.processId ? 1u : 0u) | (spec.processCreateSeconds ? 2u : 0u);
    put32(bytes, misc, 24);
    put32(bytes, misc + 4, flags);
    put32(bytes, misc + 8, spec.processId);
    put32(bytes, misc + 12, spec.processCreateSeconds);
    // Writing the last word stretches the block to the 24 bytes that its size states.
    put32(bytes, misc + 20, 0);

    // Each directory entry is three words: the stream's type, its size and its offset.
    put32(bytes, headerBytes, 4);
    put32(bytes, headerBytes + 4, moduleListSize);
    put32(bytes, headerBytes + 8, moduleList);
    put32(bytes, headerBytes + entryBytes, 15);
    put32(bytes, headerBytes + entryBytes + 4, 24);
    put32(bytes, headerBytes + entryBytes + 8, misc);
    if (spec.withException) {
        const auto exception = static_cast<std::uint32_t>(bytes.size());
        // Starting 8 bytes in leaves two zero words before the code and brings the stream to 12
        // bytes, the size entered below.
        put32(bytes, exception + 8, 0xC0000005);
        put32(bytes, headerBytes + 2 * entryBytes, 6);
        put32(bytes, headerBytes + 2 * entryBytes + 4, 12);
        put32(bytes, headerBytes + 2 * entryBytes + 8, exception);
    }
    // No directory entry covers the extra bytes, so only a scan of the whole dump comes across
    // them.
    return bytes + spec.extra;
}

std::string multipartBody(const std::vector<std::pair<std::string, std::string>>& fields,
                          const std::vector<std::pair<std::string, std::string>>& files)
{
    // Used as the full delimiter line, so a Content-Type header that goes with this body names it
    // without the first two dashes. Names and values go in unescaped and must not contain quotes
    // or line breaks that would end them early.
    const std::string boundary = "--------bt6boundary";
    std::string body;
    for (const auto& [name, value] : fields)
        body += boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    for (const auto& [name, bytes] : files)
        body += boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"" + name
                + ".dmp\"\r\nContent-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n";
    return body + boundary + "--\r\n";
}

std::string crashDatabaseMetadata(const std::vector<std::tuple<std::string, std::int32_t, bool>>& reports)
{
    constexpr std::size_t headerBytes = 16, recordBytes = 56;
    std::string bytes(headerBytes + recordBytes * reports.size(), '\0');
    put32(bytes, 0, 0x43504144);
    put32(bytes, 4, 1);
    put32(bytes, 8, static_cast<std::uint32_t>(reports.size()));
    std::string strings;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const auto& [path, state, uploaded] = reports[i];
        const auto record = headerBytes + recordBytes * i;
        // An offset into the string table, taken before the path is added. If the first path is
        // "a.dmp", the second starts at 6, after five characters and the closing zero.
        put32(bytes, record + 16, static_cast<std::uint32_t>(strings.size()));
        put32(bytes, record + 44, static_cast<std::uint32_t>(state));
        bytes[record + 48] = uploaded ? 1 : 0;
        // Adding a character keeps the zero, which a string literal "\0" would not.
        strings += path + '\0';
    }
    return bytes + strings;
}

juce::File writeFile(const juce::File& file, std::string_view bytes, std::int64_t lastWriteMs)
{
    file.getParentDirectory().createDirectory();
    // JUCE deletes the file when asked to replace it with no data, so an empty file has to be made
    // through the text call.
    if (bytes.empty())
        file.replaceWithText({});
    else
        file.replaceWithData(bytes.data(), bytes.size());
    // Comes last, because writing the contents would set the time anew.
    telem::touchFile(file, lastWriteMs);
    return file;
}

} // namespace bt6::test
