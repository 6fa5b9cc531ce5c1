/*
 * Splits an anti-collision list row into its self flag and name, and checks whether a name is a
 * crane's device id alone or that id followed by its label in parentheses.
 */
#include "vicinityrows.h"

#include "cranedetailedattribute.h"

namespace VicinityRows {

std::optional<Row> parse(const QString &row)
{
    const int bar = row.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return std::nullopt;
    // Only the exact prefix "self" sets the flag; "other" or any other prefix gives false.
    return Row{row.leftRef(bar) == QLatin1String("self"), row.mid(bar + 1)};
}

bool names(const QString &name, const CraneDetailedAttribute &crane)
{
    const QString duid = QString::fromStdString(crane.duid());
    // A crane without a device id matches no name at all.
    if (duid.isEmpty())
        return false;
    if (name == duid)
        return true;
    const QString label = QString::fromStdString(crane.label());
    return !label.isEmpty() && name == duid + QLatin1Char('(') + label + QLatin1Char(')');
}

} // namespace VicinityRows
