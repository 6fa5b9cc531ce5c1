import QtQuick 2.10
import ".."

// The paging buttons under the history tables.
Row {
    id: paging

    signal previousPage()
    signal nextPage()

    spacing: 10

    MyButton {
        objectName: "previousButton"
        width: 100
        height: 50
        mlabel: "上一页"
        onReleaseSignal: paging.previousPage()
    }
    MyButton {
        objectName: "nextButton"
        width: 100
        height: 50
        mlabel: "下一页"
        onReleaseSignal: paging.nextPage()
    }
}
