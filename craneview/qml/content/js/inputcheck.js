.pragma library
// Checks of numbers typed on the screens before they go into a settings message.

// True for a plain decimal number: an optional leading "-", digits with at most one ".",
// and at least one digit. The settings writers put the text into their messages as typed,
// so anything else ("", "-", "1-2", "-1-2", "1.2.3") is refused here.
function hasDigit(str) {
    if (str === undefined || str === null)
        return false
    return /^-?(\d+\.?\d*|\.\d+)$/.test(String(str))
}

// True while a text can still become such a number as the operator types it: digits, at
// most one "." and a "-" only first ("", "-" and "5." included). Fields warn on anything else
// at once; what they send is checked with hasDigit.
function mayBecomeNumber(str) {
    if (str === undefined || str === null)
        return false
    return /^-?\d*\.?\d*$/.test(String(str))
}

// The live-data vector with every "nan" replaced by the missing-value text.
function withMissingMarked(list, missing) {
    var result = []
    for (var i = 0; i < list.length; ++i)
        result.push(list[i] === "nan" ? missing : list[i])
    return result
}

// A live-data vector of `length` entries, all missing.
function allMissing(length, missing) {
    var result = []
    for (var i = 0; i < length; ++i)
        result.push(missing)
    return result
}

// A value of a keeper's report as a field shows it: a missing or "nan" one as `missing`.
function shownValue(text, missing) {
    if (text === undefined || text === null || text === "nan")
        return missing
    return String(text)
}
