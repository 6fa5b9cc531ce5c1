.pragma library
// Rules of the operator page, the password dialog and the personnel page: permission names,
// what a typed password does, and the operator form's checks and text.

var permissionNames = ["无权限", "驾驶员", "管理员", "专家"]
var unchosen = "请选择"
var emptyFieldError = "当前输入项为空，请检查"
var identityLengthError = "身份证号位数不是18位"
var telephoneLengthError = "电话号位数不是11位"
var separatorError = "不能包含字符“|”"

// The name of a permission number (digits or a number), or null for any other value.
function permissionName(value) {
    var text = String(value)
    if (!/^[0-3]$/.test(text))
        return null
    return permissionNames[Number(text)]
}

// The permission digits of a choice; a choice without digits keeps `previous`.
function rateOf(choice, previous) {
    var index = permissionNames.indexOf(choice)
    return index > 0 ? String(index) : previous
}

// The operator page's entry into the settings: an operator is recognised at the controls.
function mayOpenSettings(faceLevel) {
    return faceLevel >= 1
}

// Person lists and personnel management: the password level or the face level above 1.
function mayManagePersons(passwordLevel, faceLevel) {
    return passwordLevel > 1 || faceLevel > 1
}

// What "确定" of the password dialog does with the level the bridge gave for the typed text:
// "enter" the settings, a QR code of "duid", "idcard" or "version", or "refused".
function passwordAction(level, typed) {
    if (level === 2 || level === 3)
        return "enter"
    if (typed === "1")
        return "duid"
    if (typed === "2")
        return "idcard"
    if (typed === "ver")
        return "version"
    return "refused"
}

// The operator at the controls as the page shows it: the four texts, the permission name (null
// leaves it as it was) and whether the photo goes back to its default.
function currentPerson(data) {
    var rows = []
    for (var i = 0; i < 4; ++i)
        rows.push(i < data.length ? String(data[i]) : "")
    var permission = data.length > 4 ? permissionName(data[4]) : null
    return { rows: rows, permission: permission, defaultPhoto: permission === permissionNames[0] }
}

// The personnel form's checks. `form` holds name, telephone, license, identity (texts), row
// (the list row) and choice (the permission shown) and rate (the digits chosen before).
// Gives { valid, text, rate, errors: { name, telephone, license, identity } }; text is
// row|name|licence|identity card|telephone|permission, or "N/A" when the form is invalid.
function checkPerson(form) {
    var errors = { name: "", telephone: "", license: "", identity: "" }
    var valid = true
    var fields = ["name", "telephone", "license", "identity"]
    for (var i = 0; i < fields.length; ++i) {
        if (form[fields[i]] === "") {
            errors[fields[i]] = emptyFieldError
            valid = false
        }
    }
    if (/[.\s]/.test(form.name))
        valid = false
    if (form.identity !== "" && form.identity.length !== 18) {
        errors.identity = identityLengthError
        valid = false
    }
    if (form.telephone !== "" && form.telephone.length !== 11) {
        errors.telephone = telephoneLengthError
        valid = false
    }
    for (var j = 0; j < fields.length; ++j) {
        if (form[fields[j]].indexOf("|") >= 0) {
            if (errors[fields[j]] === "")
                errors[fields[j]] = separatorError
            valid = false
        }
    }
    var rate = rateOf(form.choice, form.rate)
    var text = valid ? [form.row, form.name, form.license, form.identity, form.telephone, rate].join("|")
                     : "N/A"
    return { valid: valid, text: text, rate: rate, errors: errors }
}
