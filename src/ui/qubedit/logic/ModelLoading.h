#pragma once

namespace bt6::fmt {
struct Qub6Model;
}

namespace bt6::ui::qubedit::logic {

class QubEditDataSource;
class QubEditModel;

/// Fills the model that owns it from an opened set: the room channels and articulations, one band for each dynamics
/// group, and the samples in file order, each in its band. A set without layers, articulations or groups gets one
/// of each. Message thread.
class ModelLoading {
public:
    explicit ModelLoading(QubEditModel& model) noexcept : model(model) {}

    /// Empties the model first; its generations and counters go on. True when the model holds the set.
    bool load(const QubEditDataSource& source);

private:
    void readDefinitions(const fmt::Qub6Model& file);
    void readBands(const fmt::Qub6Model& file);
    void readSamples(const fmt::Qub6Model& file);

    QubEditModel& model;
};

} // namespace bt6::ui::qubedit::logic
