/*
 * Prints a detailed crane record for qDebug: device id, label, type, mast position and the nested
 * generic attribute.
 */
#include "cranedetailedattribute.h"

#include <QString>

QDebug operator<<(QDebug debug, const CraneDetailedAttribute &crane)
{
    QDebugStateSaver saver(debug);
    // The std::string members are converted as UTF-8.
    debug.nospace() << "CraneDetailedAttribute(" << QString::fromStdString(crane.duid()) << ", "
                    << QString::fromStdString(crane.label()) << ", type " << crane.type()
                    << ", root (" << crane.root().x() << ", " << crane.root().y() << "), "
                    << crane.genericAttribute() << ')';
    return debug;
}
