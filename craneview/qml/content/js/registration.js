.pragma library
.import "inputcheck.js" as InputCheck
// Rules of the device-information page: the registration form's checks, the text it sends,
// the identity it shows and the polling for the relay's confirmation.

// A picker without a choice.
var unchosen = "请选择"
// The one control system there is.
var genericControl = "通用"
// Polls of one save; it fails at the tick after the last one.
var lastPoll = 15

var emptyFieldError = "当前输入项为空，请检查"
// Fields go to the bridge joined by "|", so no field may hold one.
var separatorError = "不能包含字符“|”"

function hasSeparator(text) {
    return String(text).indexOf("|") >= 0
}

// A telephone number: at least 11 characters, digits only (no "-").
function telephoneValid(text) {
    var value = String(text)
    return value.length >= 11 && InputCheck.hasDigit(value) && value.indexOf("-") < 0
}

// The form's checks, in the order the installer reads their messages. `form` holds the choices
// (company, department, project, type, contrl, vendor, owner) and the typed fields (linkman,
// telephone, fieldnumber). Gives { valid, toast, errors: { linkman, telephone, fieldnumber } };
// toast is "" when no picker is missing.
function check(form) {
    var result = { valid: true, toast: "", errors: { linkman: "", telephone: "", fieldnumber: "" } }
    if (form.company === unchosen)
        result.toast = "公司信息未填写！\n请正确填写注册信息！"
    else if (form.type === unchosen)
        result.toast = "设备类型信息未填写！\n请正确填写注册信息！"
    else if (form.contrl === unchosen)
        result.toast = "电控系统未填写！\n请正确填写注册信息！"
    else {
        var chosen = [form.company, form.department, form.project, form.type, form.vendor, form.owner]
        for (var i = 0; i < chosen.length; ++i) {
            if (hasSeparator(chosen[i])) {
                result.toast = "注册信息含有字符“|”！\n请重新选择！"
                break
            }
        }
    }
    if (result.toast !== "")
        result.valid = false

    if (form.linkman === "")
        result.errors.linkman = "联系人未填写！请正确填写注册信息！"
    if (!telephoneValid(form.telephone))
        result.errors.telephone = "电话未正确填写,请正确填写注册信息！"
    if (form.fieldnumber === "")
        result.errors.fieldnumber = "现场编号未填写,请正确填写注册信息！"
    var typed = ["linkman", "telephone", "fieldnumber"]
    for (var j = 0; j < typed.length; ++j) {
        if (result.errors[typed[j]] === "" && hasSeparator(form[typed[j]]))
            result.errors[typed[j]] = separatorError
        if (result.errors[typed[j]] !== "")
            result.valid = false
    }
    return result
}

// A choice as it is sent: an optional picker without a choice sends nothing.
function sentChoice(text) {
    return text === unchosen ? "" : text
}

// type|company|department|project|vendor|owner|contact|telephone|site.
function registrationText(form) {
    return [form.type, form.company, sentChoice(form.department), sentChoice(form.project),
            sentChoice(form.vendor), sentChoice(form.owner), form.linkman, form.telephone,
            form.fieldnumber].join("|")
}

// The form's values of an identity list ("key|value" entries); keys the list lacks are not set.
function identityValues(entries) {
    var values = {}
    for (var i = 0; i < entries.length; ++i) {
        var text = String(entries[i])
        var bar = text.indexOf("|")
        if (bar < 0)
            continue
        var key = text.substring(0, bar)
        var value = text.substring(bar + 1)
        if (key === "company" || key === "project" || key === "type" || key === "linkman"
                || key === "telephone" || key === "fieldnumber")
            values[key] = value
        else if (key === "department" || key === "vendor" || key === "owner")
            values[key] = value === "" ? unchosen : value
        else if (key === "contrl")
            values[key] = genericControl
    }
    return values
}

// One tick of the confirmation polling: { outcome: "success" | "failure" | "", stop, count }.
function pollTick(finished, count) {
    if (finished)
        return { outcome: "success", stop: true, count: 0 }
    if (count === lastPoll)
        return { outcome: "failure", stop: true, count: 0 }
    return { outcome: "", stop: false, count: count + 1 }
}

// What "变更信息" lets the visitor do: "full" (installer code), "limited" (administrator
// password, or an administrator or expert at the controls, on a registered device),
// "unregistered" (such a visitor, device not registered) or "denied".
function changeAccess(passwordLevel, faceLevel, registered) {
    if (passwordLevel === 3)
        return "full"
    if (faceLevel >= 2 || passwordLevel === 2)
        return registered ? "limited" : "unregistered"
    return "denied"
}
