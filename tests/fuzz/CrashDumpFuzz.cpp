// Minidumps, the multipart bodies in which hosts' crash handlers upload them, and the crash database's listing of
// its reports. Mode 0 reads the input as a minidump, mode 2 as the listing, any other mode as a body.

#include "fuzz/FuzzInput.h"
#include "telemetry/Scrub.h"
#include "telemetry/records/Minidump.h"
#include "telemetry/records/RecordSources.h"

using namespace bt6;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const auto mode = fuzz::takeMode(input);
    const std::string_view bytes(reinterpret_cast<const char*>(input.data()), input.size());
    if (mode == 0) {
        const auto summary = telem::readMinidumpSummary(bytes);
        fuzz::expect(summary.ok || summary.modules.empty(), "a summary that is not ok lists no modules");
        return 0;
    }
    if (mode == 2) {
        const auto reports = telem::readSdkMetadata(bytes);
        fuzz::expect(reports.size() <= bytes.size() / 56, "every listed report has its 56 bytes");
        return 0;
    }
    const auto body = telem::extractMinidump(bytes);
    fuzz::expect(body.ok == !body.minidump.empty(), "a body is ok exactly when it holds a minidump");
    auto masked = body.minidump;
    telem::maskUserPathsInBytes(masked);
    telem::maskTextsInBytes(masked, telem::maskTextsOf(body.fields));
    fuzz::expect(masked.size() == body.minidump.size(), "masking keeps the length");
    for (const auto& text : telem::readBlameTexts(body.fields))
        fuzz::expect(text.size() <= 200, "a blame text is a tag value of at most 200 bytes");
    (void)telem::readMinidumpSummary(body.minidump);
    return 0;
}
