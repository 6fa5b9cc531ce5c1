/*
 * Lets QML tests drive a fake obstacle store. start reads a fixture file and starts the fake with
 * its contents; reset drops the fake and publishes an empty payload on Local/Obstacle; the getters
 * count the requests the fake received and parse one into obstacle names. Outside an isolated
 * network, start and reset return false.
 */
#include "qmlobstaclestore.h"

#include "fakeobstaclestore.h"
#include "obstaclemanager.h"

#include <busobserver.h>
#include <networkisolation.h>

#include <QFile>

QmlObstacleStore::QmlObstacleStore(QObject *parent)
    : QObject(parent)
{}

QmlObstacleStore::~QmlObstacleStore() = default;

bool QmlObstacleStore::start(const QString &fixture)
{
    if (!TestSupport::insideIsolatedNetwork())
        return false;
    QFile file(QStringLiteral(CRANE_FIXTURES_DIR "/") + fixture);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    _store = std::make_unique<TestPeers::FakeObstacleStore>();
    return _store->start(file.readAll());
}

bool QmlObstacleStore::reset()
{
    _store.reset();
    if (!TestSupport::insideIsolatedNetwork())
        return false;
    return TestSupport::publishOnBus(QStringLiteral("Local/Obstacle"), QByteArray(), 1, true);
}

int QmlObstacleStore::requestCount() const
{
    // Before start, or after reset, there is no store and the count is 0.
    return _store ? _store->requests().size() : 0;
}

QStringList QmlObstacleStore::requestNames(int index) const
{
    QStringList names;
    if (!_store || index < 0 || index >= _store->requests().size())
        return names;
    ObstacleManager manager;
    // The request is parsed as obstacle JSON; an index out of range or a request that fails to
    // parse gives an empty list.
    if (!manager.updateFromJson(_store->requests().at(index).toStdString()))
        return names;
    for (const PolarObstacleObject &obstacle : manager.toPolarSet())
        names << obstacle.getName();
    return names;
}
