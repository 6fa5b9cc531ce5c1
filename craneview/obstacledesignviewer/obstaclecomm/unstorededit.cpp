/*
 * Tracks how the shown wall set differs from the store's set. record folds each shown change into
 * two lists: walls the store must have and walls it must lack. isHeldBy checks a store set against
 * those lists. appliedTo rebuilds the set to send from the store's current walls.
 */
#include "unstorededit.h"

void UnstoredEdit::record(const PolarObstacleObjectSet &before, const PolarObstacleObjectSet &after,
                          quint64 number)
{
    // A wall leaving the shown set cancels any pending addition of it, so that wall's latest
    // change decides.
    for (const PolarObstacleObject &wall : before) {
        if (after.contains(wall))
            continue;
        _added.removeAll(wall);
        if (!_removed.contains(wall))
            _removed.append(wall);
    }
    for (const PolarObstacleObject &wall : after) {
        if (before.contains(wall))
            continue;
        _removed.removeAll(wall);
        if (!_added.contains(wall))
            _added.append(wall);
    }
    _number = number;
}

bool UnstoredEdit::isHeldBy(const PolarObstacleObjectSet &storeSet) const
{
    for (const PolarObstacleObject &wall : _added) {
        if (!storeSet.contains(wall))
            return false;
    }
    for (const PolarObstacleObject &wall : _removed) {
        if (storeSet.contains(wall))
            return false;
    }
    return true;
}

PolarObstacleObjectSet UnstoredEdit::appliedTo(const PolarObstacleObjectSet &storeSet,
                                               const PolarObstacleObjectSet &shown) const
{
    PolarObstacleObjectSet result;
    // A shown wall that was neither added nor kept by the store is dropped. For example, a wall
    // another hand deleted from the store does not come back.
    for (const PolarObstacleObject &wall : shown) {
        if (_added.contains(wall) || storeSet.contains(wall))
            result.append(wall);
    }
    for (const PolarObstacleObject &wall : storeSet) {
        if (!shown.contains(wall) && !_removed.contains(wall))
            result.append(wall);
    }
    return result;
}
