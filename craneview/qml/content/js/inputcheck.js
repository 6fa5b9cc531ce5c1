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

// The live-data vector with every "nan" replaced by the missing-value text.
function withMissingMarked(list, missing) {
    var result = []
    for (var i = 0; i < list.length; ++i)
        result.push(list[i] === "nan" ? missing : list[i])
    return result
}

// True while a typed text can still become a number ("", "-", "." and "-." included), so a
// field checked on every keystroke does not complain half-way through "-0.5".
function mayBecomeNumber(str) {
    if (str === undefined || str === null)
        return false
    return /^-?\d*\.?\d*$/.test(String(str))
}

// A live-data vector of `length` entries, all missing.
function allMissing(length, missing) {
    var result = []
    for (var i = 0; i < length; ++i)
        result.push(missing)
    return result
}
