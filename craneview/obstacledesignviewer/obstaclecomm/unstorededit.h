#ifndef OBSTACLECOMM_UNSTOREDEDIT_H
#define OBSTACLECOMM_UNSTOREDEDIT_H

#include "polarobstacleobject.h"

// The installer's changes to the obstacle store's set that the store does not hold yet: the
// walls added and the walls removed since the store's set last held everything. Kept as a
// change, not as a whole set, so that it can be applied to whatever set the store has when
// the link returns (a restarted store, or walls changed meanwhile by another hand), since
// "ResetObstacle" replaces the store's whole set. A plain value; the proxy guards it.
class UnstoredEdit
{
public:
    bool isEmpty() const { return _number == 0; }
    // Nothing the store must have or lack.
    bool asksNothing() const { return _added.isEmpty() && _removed.isEmpty(); }
    // Which edit it is: a new number with every change recorded, 0 for none.
    quint64 number() const { return _number; }
    const PolarObstacleObjectSet &added() const { return _added; }
    const PolarObstacleObjectSet &removed() const { return _removed; }

    // Records the change from the set shown before to the set shown after, on top of what is
    // recorded already: the last change of a wall decides whether the store must have it or
    // lack it (a wall added and removed again must not be there, whatever was sent meanwhile).
    void record(const PolarObstacleObjectSet &before, const PolarObstacleObjectSet &after,
                quint64 number);
    void clear() { *this = UnstoredEdit(); }

    // The store's set holds the edit: every wall added is there and no wall removed is.
    bool isHeldBy(const PolarObstacleObjectSet &storeSet) const;
    // The edit applied to the store's set, in the order shown: the walls shown that were added
    // or that the store still has, then the store's walls not shown and not removed.
    PolarObstacleObjectSet appliedTo(const PolarObstacleObjectSet &storeSet,
                                     const PolarObstacleObjectSet &shown) const;

private:
    PolarObstacleObjectSet _added;
    PolarObstacleObjectSet _removed;
    quint64 _number = 0;
};

#endif // OBSTACLECOMM_UNSTOREDEDIT_H
