// Bodies of the neighbour-list members for test builds made before those members exist in
// the bridge; they do nothing.
#include "qmlapi.h"

void QmlApi::getCollideListProperty(QString) {}
void QmlApi::getCollideListData(QString) {}
void QmlApi::getCollideListStatus(QString) {}
void QmlApi::testSimulator() {}
void QmlApi::cmdParseCollideStatus(QJsonValue &) {}
