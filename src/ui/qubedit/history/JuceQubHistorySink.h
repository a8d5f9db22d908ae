#pragma once

#include "ui/qubedit/logic/QubCmd.h"

#include <juce_data_structures/juce_data_structures.h>

namespace bt6::ui::qubedit {

/// One editing command as an undo step of the set editor's history.
class QubCmdAction : public juce::UndoableAction {
public:
    QubCmdAction(std::unique_ptr<logic::QubCmd> command, logic::QubEditModel& model);
    ~QubCmdAction() override;

    bool perform() override;
    bool undo() override;
    /// A unit is a kibibyte of the command's memory; at least one.
    int getSizeInUnits() override;

private:
    std::unique_ptr<logic::QubCmd> command;
    logic::QubEditModel* model;
};

/// Hands the editing model's commands to an undo manager, so that the editor's keys and the shell's undo buttons
/// walk one history. Commands between `beginGroup` and `endGroup` make one step. Message thread.
class JuceQubHistorySink : public logic::QubHistorySink {
public:
    static constexpr int maxUnits = 16384;
    static constexpr int minTransactions = 60;

    JuceQubHistorySink();
    ~JuceQubHistorySink() override;

    bool perform(std::unique_ptr<logic::QubCmd> command, logic::QubEditModel& model) override;

    void beginGroup(const juce::String& transactionName);
    void endGroup();

    juce::UndoManager& undoManager() { return history; }

private:
    juce::UndoManager history{maxUnits, minTransactions};
    bool grouping = false;
};

} // namespace bt6::ui::qubedit
