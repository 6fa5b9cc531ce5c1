import QtQuick 2.10
import QtTest 1.2
import "qrc:/content/js/inputcheck.js" as InputCheck

TestCase {
    name: "InputCheck"

    function test_hasDigitAcceptsOnlyPlainDecimalNumbers_data() {
        return [
            { tag: "negative decimal", text: "-12.5", expected: true },
            { tag: "integer", text: "42", expected: true },
            { tag: "trailing dot", text: "3.", expected: true },
            { tag: "leading dot", text: ".5", expected: true },
            { tag: "empty text", text: "", expected: false },
            { tag: "lone minus", text: "-", expected: false },
            { tag: "lone dot", text: ".", expected: false },
            { tag: "two dots", text: "1.2.3", expected: false },
            { tag: "inner minus", text: "1-2", expected: false },
            { tag: "second minus after leading one", text: "-1-2", expected: false },
            { tag: "letter", text: "1a", expected: false },
            { tag: "blank", text: " 1", expected: false },
            { tag: "exponent", text: "1e5", expected: false }
        ]
    }

    function test_hasDigitAcceptsOnlyPlainDecimalNumbers(data) {
        compare(InputCheck.hasDigit(data.text), data.expected)
    }

    function test_typingWarnsOnlyOnWhatCanNeverBeANumber_data() {
        return [
            { tag: "empty while typing", text: "", expected: true },
            { tag: "lone minus", text: "-", expected: true },
            { tag: "lone dot", text: ".", expected: true },
            { tag: "trailing dot", text: "5.", expected: true },
            { tag: "negative decimal", text: "-12.5", expected: true },
            { tag: "two dots", text: "1.2.", expected: false },
            { tag: "inner minus", text: "1-", expected: false },
            { tag: "letter", text: "5a", expected: false },
            { tag: "missing text", text: "N/A", expected: false }
        ]
    }

    function test_typingWarnsOnlyOnWhatCanNeverBeANumber(data) {
        compare(InputCheck.mayBecomeNumber(data.text), data.expected)
    }

    function test_reportedValueAsShown() {
        compare(InputCheck.shownValue("nan", "N/A"), "N/A")
        compare(InputCheck.shownValue(undefined, "N/A"), "N/A")
        compare(InputCheck.shownValue("12.50", "N/A"), "12.50")
        compare(InputCheck.shownValue("", "N/A"), "")
    }

    function test_missingValuesAreMarkedForTheScreen() {
        compare(InputCheck.withMissingMarked(["1", "nan", "NaN", "3"], "N/A"), ["1", "N/A", "NaN", "3"])
    }
}
