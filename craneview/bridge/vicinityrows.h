#pragma once

#include <QString>

#include <optional>

class CraneDetailedAttribute;

// The rows of the anti-collision list screen: "self|" or "other|" followed by the crane's name
// as the screen shows it, the device id followed by "(" label ")" when the crane has a label.
namespace VicinityRows {

struct Row
{
    bool self = false;
    QString name;
};

// Nothing for a text without a bar.
std::optional<Row> parse(const QString &row);

// Whether a row's name names this crane. Exact, so that a row for "A12" never moves "A1".
bool names(const QString &name, const CraneDetailedAttribute &crane);

} // namespace VicinityRows
