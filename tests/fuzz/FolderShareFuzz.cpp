// The folder-share file that a running folder share saves after every change and a later session takes up. A run
// that reads is saved in a form that reads back to the same file, so a restart never loses or changes it.

#include "fuzz/FuzzInput.h"
#include "ui/community/logic/FolderShareModel.h"

#include <string_view>

using namespace bt6;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto run = ui::community::logic::fromJson(text);
    if (!run)
        return 0;
    const std::string saved = run->toJson();
    const auto again = ui::community::logic::fromJson(saved);
    fuzz::expect(again.has_value(), "a saved run reads back");
    fuzz::expect(again->toJson() == saved, "a run read back saves to the same file");
    fuzz::expect(again->members.size() == run->members.size(), "a saved run keeps every member");
    return 0;
}
