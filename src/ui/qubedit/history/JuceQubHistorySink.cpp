/*
 * Wraps each command in an action that the JUCE undo manager owns, runs, undoes and redoes.
 * Actions point at the model, which must outlive the history.
 */
#include "ui/qubedit/history/JuceQubHistorySink.h"

#include <algorithm>
#include <limits>

namespace bt6::ui::qubedit {

namespace {

constexpr std::uint64_t bytesPerUnit = 1024;

} // namespace

QubCmdAction::QubCmdAction(std::unique_ptr<logic::QubCmd> edit, logic::QubEditModel& target)
    : command(std::move(edit)), model(&target)
{}

QubCmdAction::~QubCmdAction() = default;

bool QubCmdAction::perform()
{
    return command != nullptr && command->apply(*model);
}

bool QubCmdAction::undo()
{
    return command != nullptr && command->revert(*model);
}

int QubCmdAction::getSizeInUnits()
{
    if (command == nullptr)
        return 1;
    const auto units = command->memoryCost() / bytesPerUnit;
    // 500 bytes round down to 0 and count as 1 unit; 5000 bytes count as 4. The upper limit keeps
    // the cast within `int`.
    return static_cast<int>(
        std::clamp<std::uint64_t>(units, 1, static_cast<std::uint64_t>(std::numeric_limits<int>::max())));
}

JuceQubHistorySink::JuceQubHistorySink() = default;

JuceQubHistorySink::~JuceQubHistorySink() = default;

bool JuceQubHistorySink::perform(std::unique_ptr<logic::QubCmd> command, logic::QubEditModel& model)
{
    if (command == nullptr)
        return false;
    // Outside a group each command starts its own step. The name is read here because the command
    // is moved away below.
    if (!grouping)
        history.beginNewTransaction(juce::String::fromUTF8(command->name()));
    return history.perform(new QubCmdAction(std::move(command), model));
}

void JuceQubHistorySink::beginGroup(const juce::String& transactionName)
{
    history.beginNewTransaction(transactionName);
    grouping = true;
}

void JuceQubHistorySink::endGroup()
{
    // The flag is no depth count, so groups cannot nest. The new transaction keeps later actions
    // out of this step.
    grouping = false;
    history.beginNewTransaction();
}

} // namespace bt6::ui::qubedit
