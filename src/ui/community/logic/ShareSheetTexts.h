#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The small texts that the share sheet's own texts are made of, and the notice that explains how the set editor
// will be opened. Fixed English UTF-8. Pure functions; message thread by use, any thread by nature.
namespace bt6::ui::community::logic {

/// "sample names" for "sample name" and the like; other labels as they are.
std::string pluralLabel(const std::string& label);
/// "a", "a and b", "a, b and c".
std::string joinWithAnd(const std::vector<std::string>& items);
/// Letters, digits and - . _ ~ kept, every other byte "%XX" in upper-case hex.
std::string percentEncode(std::string_view bytes);
/// "To edit it, <name> is loaded on the <lane> lane."; none when the lane already holds this very file.
std::optional<std::string> editNotice(const std::string& qubPath, const std::string& lanePath, const std::string& name,
                                      const std::string& laneName);

} // namespace bt6::ui::community::logic
