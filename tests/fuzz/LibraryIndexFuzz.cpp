// The library's own files: the index (modes 0 and 1) and the favourites (modes 2 and 3). The odd modes mend the
// trailing checksum first, so the damage reaches the records.

#include "fuzz/FuzzInput.h"
#include "library/index/FavoritesTable.h"
#include "library/index/IndexFile.h"
#include "library/index/SealedList.h"

#include <filesystem>

using namespace bt6;

namespace {

fmt::Bytes resealed(fuzz::Input bytes)
{
    fmt::Bytes content(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(std::min<std::size_t>(bytes.size(), 4)));
    lib::SealedList::seal(content);
    return content;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input bytes{data, size};
    const std::uint8_t mode = fuzz::takeMode(bytes) % 4;
    const fmt::Bytes input = mode % 2 == 1 ? resealed(bytes) : fmt::Bytes(bytes.begin(), bytes.end());
    if (mode < 2) {
        if (const auto records = lib::readIndexFile(input))
            fuzz::expect(bool(lib::readIndexFile(lib::writeIndexFile(*records))), "an accepted index saves and reads again");
        return 0;
    }
    const std::string path = fuzz::fileOf(input, "library.btfav");
    lib::FavoritesTable table(path);
    (void)table.ids();
    // A damaged file is set aside; clear the folder for the next input.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        if (entry.path().filename().string().starts_with("library.btfav."))
            std::filesystem::remove(entry.path());
    return 0;
}
