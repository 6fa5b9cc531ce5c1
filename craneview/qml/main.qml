import QtQuick 2.10
import ka.qt.QmlApi 1.0
import "content"

// The shell with the process's one bridge object.
Shell {
    QmlApi {
        id: qmlapi
    }

    api: qmlapi
}
