/*
 * Builds a Motif dialog that gathers body ids and a DOF order. Ids reach the text field by typing
 * or from a list selection, and parseBodyIds reads them back from there, so the text alone decides
 * which bodies are meant. The mapping copy serves both refillList, which leaves mapped bodies out,
 * and parseBodyIds, which rejects them. The button callbacks change order_ and then call
 * refreshOrder to bring the label and buttons into step.
 */
#include "app/AddBodyMapsDialog.h"

#include "base/ZtErrorState.h"
#include "model/ZaBodyHierarchy.h"
#include "widgets/ZwArgList.h"
#include "widgets/ZwExceptionDialog.h"
#include "widgets/ZwLook.h"
#include "widgets/ZwTextField.h"
#include "widgets/ZwWidgetBuilders.h"
#include "widgets/ZwWidgetUtils.h"
#include "widgets/ZwXmList.h"

#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

namespace {

const char* const dofNames[6] = {"TX", "TY", "TZ", "RX", "RY", "RZ"};
const char* const dofButtonNames[6] = {"txBtn", "tyBtn", "tzBtn", "rxBtn", "ryBtn", "rzBtn"};

// The list item of the "no model" line carries this instead of an id.
const intptr_t noModelData = -1;

// A whole token as a decimal integer, within long's range.
bool parseInteger(const std::string& token, long* value) {
    // strtol sets errno on overflow but does not clear it on success, so an older error has to go
    // first.
    errno = 0;
    char* end = nullptr;
    *value = std::strtol(token.c_str(), &end, 10);
    // Turns down a number outside long's range, a token without digits such as "abc", and one with
    // a tail such as "12a", where end stops at the 'a'.
    return errno == 0 && end != token.c_str() && *end == '\0';
}

}  // namespace

AddBodyMapsDialog::AddBodyMapsDialog() {
    setButtons(5);
    setApplyLabel("Add");
    setTitle("Add Body Maps");
    setResizable(true);
    order_.append(6);
    order_.append(5);
    order_.append(4);
}

// The list member is destroyed after this body has run; without the callback it cannot call into a
// dialog that is being torn down.
AddBodyMapsDialog::~AddBodyMapsDialog() { list.extendedCallback = nullptr; }

// A widget must exist before a sibling can be attached to it, so the bottom form is made first and
// the list, which ends above it, last. Parents are managed after their children, so that each is
// laid out with its contents in place.
void AddBodyMapsDialog::createContents(Widget area) {
    ZwArgList bottomArgs;
    bottomArgs.attachForm("LRB");
    Widget bottomForm = ZwCreateFromArgList(XmCreateForm, area, "bottomForm", bottomArgs);

    ZwArgList textFormArgs;
    textFormArgs.attachForm("LRT");
    Widget textForm = ZwCreateFromArgList(XmCreateForm, bottomForm, "textForm", textFormArgs);
    ZwArgList labelArgs;
    labelArgs.attachForm("LTB");
    labelArgs.add(XmNlabelString, labelArgs.addXmString("Body Ids:"));
    Widget label = ZwCreateManagedFromArgList(XmCreateLabel, textForm, "label", labelArgs);
    ZwArgList textArgs;
    textArgs.attachWidgetOffset("L", label, 5);
    textArgs.attachForm("TRB");
    textArgs.add(XmNshadowThickness, ZwShadowThickness());
    textArgs.add(XmNhighlightThickness, ZwHighlightThickness());
    textField = ZwCreateManagedFromArgList(XmCreateTextField, textForm, "text", textArgs);
    addActivateCallback(textField, &AddBodyMapsDialog::textActivated);
    XtManageChild(textForm);

    ZwArgList frameArgs;
    frameArgs.attachForm("LRB");
    frameArgs.attachWidgetOffset("T", textForm, 10);
    frameArgs.add(XmNmarginWidth, 5);
    frameArgs.add(XmNmarginHeight, 5);
    Widget frame = ZwCreateFromArgList(XmCreateFrame, bottomForm, "addDOFsFrame", frameArgs);
    ZwArgList toggleArgs;
    toggleArgs.add(XmNchildType, XmFRAME_TITLE_CHILD);
    toggleArgs.add(XmNlabelString, toggleArgs.addXmString("Add DOFs"));
    toggleArgs.add(XmNset, True);
    toggleArgs.add(XmNhighlightThickness, ZwHighlightThickness());
    addDofsToggle =
        ZwCreateManagedFromArgList(XmCreateToggleButton, frame, "addDOFsToggle", toggleArgs);
    addValueChangedCallback(addDofsToggle, &AddBodyMapsDialog::toggleChanged);
    addDofsForm = ZwCreateNoArgs(XmCreateForm, frame, "addDOFsForm");

    ZwArgList valueFormArgs;
    valueFormArgs.attachForm("LRT");
    Widget valueForm = ZwCreateFromArgList(XmCreateForm, addDofsForm, "valueForm", valueFormArgs);
    ZwArgList orderArgs;
    orderArgs.attachForm("LTB");
    orderArgs.add(XmNlabelString, orderArgs.addXmString("DOF Order:"));
    Widget orderLabel =
        ZwCreateManagedFromArgList(XmCreateLabel, valueForm, "orderLabel", orderArgs);
    ZwArgList clearArgs;
    clearArgs.attachForm("RTB");
    clearArgs.add(XmNlabelString, clearArgs.addXmString("Clear"));
    clearArgs.add(XmNshadowThickness, ZwShadowThickness());
    clearArgs.add(XmNhighlightThickness, ZwHighlightThickness());
    Widget clear = ZwCreateManagedFromArgList(XmCreatePushButton, valueForm, "clearBtn", clearArgs);
    addActivateCallback(clear, &AddBodyMapsDialog::clearPressed);
    ZwArgList valueArgs;
    valueArgs.attachWidgetOffset("L", orderLabel, 5);
    valueArgs.attachWidgetOffset("R", clear, 5);
    valueArgs.attachForm("TB");
    valueArgs.add(XmNalignment, XmALIGNMENT_BEGINNING);
    valueArgs.add(XmNlabelString, valueArgs.addXmString("TX TY TZ RX RY RZ"));
    orderValueLabel =
        ZwCreateManagedFromArgList(XmCreateLabel, valueForm, "orderValueLabel", valueArgs);
    XtManageChild(valueForm);

    ZwArgList addFormArgs;
    addFormArgs.attachForm("LRB");
    addFormArgs.attachWidgetOffset("T", valueForm, 5);
    Widget addForm = ZwCreateFromArgList(XmCreateForm, addDofsForm, "addForm", addFormArgs);
    ZwArgList addLabelArgs;
    addLabelArgs.attachForm("LTB");
    addLabelArgs.add(XmNlabelString, addLabelArgs.addXmString("Add:"));
    Widget addLabel = ZwCreateManagedFromArgList(XmCreateLabel, addForm, "addLabel", addLabelArgs);
    ZwArgList rowArgs;
    rowArgs.attachWidgetOffset("L", addLabel, 5);
    rowArgs.attachForm("TB");
    rowArgs.add(XmNorientation, XmHORIZONTAL);
    rowArgs.add(XmNpacking, XmPACK_TIGHT);
    Widget row = ZwCreateFromArgList(XmCreateRowColumn, addForm, "dofBtnsWorkArea", rowArgs);
    for (int i = 0; i < 6; ++i) {
        ZwArgList args;
        args.add(XmNlabelString, args.addXmString(dofNames[i]));
        args.add(XmNshadowThickness, ZwShadowThickness());
        args.add(XmNhighlightThickness, ZwHighlightThickness());
        // The DOF code, 1 to 6, not the array index; dofPressed appends it to order_ as it is.
        args.add(XmNuserData, static_cast<XtArgVal>(i + 1));
        dofButtons[i] =
            ZwCreateManagedFromArgList(XmCreatePushButton, row, dofButtonNames[i], args);
        addActivateCallback(dofButtons[i], &AddBodyMapsDialog::dofPressed);
    }
    XtManageChild(row);
    XtManageChild(addForm);
    XtManageChild(addDofsForm);
    XtManageChild(frame);
    XtManageChild(bottomForm);

    list.title.title = "Bodies With No Mapping";
    list.selectionKind = 3;
    list.extendedCallback = listSelectionChanged;
    list.extendedData = this;
    list.visibleItemCount = 10;
    ZwArgList listArgs;
    listArgs.attachForm("LRT");
    listArgs.attachWidgetOffset("B", bottomForm, 5);
    list.create(area, "list", listArgs);
    list.manage();

    refreshOrder();
}

// addDofs and parseBodyIds test these pointers for null, and from here on answer true and read an
// empty text instead of touching a widget.
void AddBodyMapsDialog::forgetContents() {
    textField = addDofsToggle = addDofsForm = orderValueLabel = nullptr;
}

void AddBodyMapsDialog::show() {
    reset();
    ZwDialogBase::show();
}

// The ids parsed here serve the check alone and are dropped; bodyIds parses the text afresh. The
// reason for a refusal reaches the error box through the global error state.
bool AddBodyMapsDialog::canApply() {
    ZtDArray<int> ids;
    const bool ok = parseBodyIds(ids);
    if (dialog)
        ZwShowGlobalErrorState(dialog);
    return ok;
}

void AddBodyMapsDialog::setBodies(const ZaBodyHierarchy* bodies) {
    bodies_ = bodies;
    if (isShown())
        refillList();
}

// The list is not refilled here: it shows the new mapping after the next setBodies or reset,
// whereas parseBodyIds goes by it at once.
void AddBodyMapsDialog::setMapping(const ZaMapping& mapping) { mapping_ = mapping; }

// The DOF order and the toggle are left alone, so they carry over from one showing to the next.
void AddBodyMapsDialog::reset() {
    if (!dialog)
        return;
    ZwSetText(textField, "");
    refillList();
}

// True before the toggle exists, in agreement with the set state it is created with.
bool AddBodyMapsDialog::addDofs() const {
    return !addDofsToggle || XmToggleButtonGetState(addDofsToggle);
}

// Appends to out without clearing it, and on failure leaves the ids accepted so far. With neither
// body mapped, "3 7 3" appends 3 and 7, then fails at the last token. A blank text gives true and
// no ids.
bool AddBodyMapsDialog::parseBodyIds(ZtDArray<int>& out) const {
    const std::string text = textField ? ZwGetText(textField).chars() : "";
    const char* const separators = " \t\n\r";
    std::unordered_set<int> typed;
    size_t start = text.find_first_not_of(separators);
    while (start != std::string::npos) {
        size_t end = text.find_first_of(separators, start);
        const std::string token = text.substr(start, end == std::string::npos ? end : end - start);
        long id = 0;
        // The range is tested on the long, before the casts to int below, so a large number cannot
        // turn into a valid id.
        if (!parseInteger(token, &id) || id < 1 || id > ZaMaxBodyId) {
            ZtError("Invalid body id (%s).", token.c_str());
            return false;
        }
        if (mapping_.bodyMap(static_cast<int>(id))) {
            ZtError("A body map already exists for body %d", static_cast<int>(id));
            return false;
        }
        // An id typed twice would have a body map from its first place on.
        if (!typed.insert(static_cast<int>(id)).second) {
            ZtError("Body %d is given twice.", static_cast<int>(id));
            return false;
        }
        out.append(static_cast<int>(id));
        start = end == std::string::npos ? end : text.find_first_not_of(separators, end);
    }
    return true;
}

// --- The DOF order

void AddBodyMapsDialog::refreshOrder() {
    for (Widget button : dofButtons)
        XtSetSensitive(button, True);
    std::string text;
    for (int i = 0; i < order_.count; ++i) {
        const int code = order_.items[i];
        // Any other code would index outside the six-entry arrays below.
        if (code < 1 || code > 6)
            continue;
        if (!text.empty())
            text += ' ';
        text += dofNames[code - 1];
        XtSetSensitive(dofButtons[code - 1], False);
    }
    ZwSetLabel(orderValueLabel, text.empty() ? " " : text.c_str());
}

// One callback serves all six buttons; the pressed one's user data tells them apart.
void AddBodyMapsDialog::dofPressed() {
    XtPointer data = nullptr;
    XtVaGetValues(callbackWidget, XmNuserData, &data, nullptr);
    order_.append(static_cast<int>(reinterpret_cast<XtArgVal>(data)));
    refreshOrder();
}

void AddBodyMapsDialog::clearPressed() {
    order_.count = 0;
    refreshOrder();
}

// The toggle is the frame's title, outside addDofsForm, so it stays usable while the form is
// insensitive. Xt keeps each button's own state meanwhile, so DOFs already chosen are still greyed
// when the form comes back.
void AddBodyMapsDialog::toggleChanged() { XtSetSensitive(addDofsForm, addDofs()); }

void AddBodyMapsDialog::textActivated() { ZwPressApply(this); }

// --- The list of bodies without a body map

void AddBodyMapsDialog::refillList() {
    ZwXmList* items = list.xmList();
    if (!items)
        return;
    items->deleteAllItems();
    if (!bodies_ || bodies_->bodies.count == 0) {
        items->appendItem("<< No Model Loaded >>", reinterpret_cast<void*>(noModelData));
        return;
    }
    for (int id = 1; id < bodies_->bodies.count; ++id) {
        const ZaBodyObj* body = bodies_->bodies.items[id];
        if (!body || mapping_.bodyMap(id))
            continue;
        const std::string text = "(" + std::to_string(id) + ") " + body->name().chars();
        items->appendItem(text.c_str(), reinterpret_cast<void*>(static_cast<intptr_t>(id)));
    }
}

// Each call replaces the whole text, ids typed by hand included. Selecting bodies 3 and 7 writes
// "3 7", which parseBodyIds can split; the "no model" line alone leaves the field empty.
void AddBodyMapsDialog::listSelectionChanged(ZwList* list, void* self) {
    auto* d = static_cast<AddBodyMapsDialog*>(self);
    ZtDArray<void*> data = list->selectedData();
    std::string text;
    for (int i = 0; i < data.count; ++i) {
        const intptr_t id = reinterpret_cast<intptr_t>(data.items[i]);
        if (id == noModelData)
            continue;
        if (!text.empty())
            text += ' ';
        text += std::to_string(id);
    }
    ZwSetText(d->textField, text.c_str());
}
