// The ledger of the files that each store pack and community set put on disk. A ledger that was read and written
// again must read back to what was written, and a change made through it must keep every other entry.

#include "fuzz/FuzzInput.h"
#include "store/FileLedger.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace bt6;

namespace {

std::string textOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const std::string text(reinterpret_cast<const char*>(input.data()), input.size());
    const std::string path = fuzz::fileOf(input, "files.ledger");
    core::store::FileLedger ledger(path);
    (void)ledger.presentIds();

    // The first id of the input, as the reader splits it.
    const auto tab = text.find('\t');
    const std::string id = tab == std::string::npos ? std::string() : text.substr(0, std::min(tab, text.find('\n')));
    const auto before = ledger.pathsOf(id);
    for (const auto& listed : before) {
        const auto ids = ledger.idsOf(listed);
        fuzz::expect(std::find(ids.begin(), ids.end(), id) != ids.end(), "an id's path names the id");
    }

    ledger.save();
    const std::string written = textOf(path);
    core::store::FileLedger again(path);
    fuzz::expect(again.pathsOf(id) == before, "a written ledger reads back as it was read");
    again.save();
    fuzz::expect(textOf(path) == written, "writing what was read back changes nothing");

    if (!again.setPaths("added", {"/nowhere/added.qub"}))
        return 0;
    core::store::FileLedger changed(path);
    fuzz::expect(changed.pathsOf("added") == std::vector<std::string>{"/nowhere/added.qub"}, "the change was kept");
    if (id != "added")
        fuzz::expect(changed.pathsOf(id) == before, "a change keeps the other ids' files");
    std::filesystem::remove(path);
    return 0;
}
