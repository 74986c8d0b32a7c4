#include "app/form.h"

#include <cmath>

#include "app/capture.h"
#include "app/datefield.h"
#include "app/programstate.h"
#include "app/warning.h"
#include "core/angles.h"
#include "core/calendar.h"
#include "core/observation.h"
#include "menubar/menubar.h"
#include "platform/cp850.h"
#include "toolkit/keyboard.h"
#include "toolkit/lineeditor.h"
#include "toolkit/messagebox.h"
#include "toolkit/screen.h"
#include "toolkit/window.h"

namespace {
// A key code without the entry fields' change flag.
constexpr KeyCode KeyCodeBits = 0x1FF;

constexpr std::uint8_t LabelColumn = 2;
constexpr std::uint8_t FieldColumn = 15;
constexpr std::uint16_t FieldWidth = 12;  // aligned left
constexpr std::uint8_t ResultColumn = 18;
constexpr std::uint8_t DeclinationRow = 6;
constexpr std::uint8_t VariationRow = 7;
constexpr std::uint8_t ResultWidth = 15;
constexpr std::uint8_t DividerRow = 9;
// What ClearForm blanks of a position field: from the blank before the field to the frame.
constexpr std::uint8_t PositionAreaColumn = 14;
constexpr std::uint8_t PositionAreaWidth = 18;
constexpr int EntryDecimals = 4;
constexpr std::int16_t ResultPrecision = 4;

// The main window: screen corners and the menu bar on its last interior row.
constexpr std::uint8_t WindowLeft = 10, WindowTop = 10, WindowRight = 53, WindowBottom = 22;
constexpr std::uint8_t MenuLeft = 12, MenuRow = 21, MenuRight = 52;

// The form's fields in entry order; FieldDone is reached only when Enter leaves the date field,
// FieldNone only during the final checks.
enum FormField : std::int16_t {
    FieldNone = 0,
    FieldLatitude = 1,
    FieldLongitude = 2,
    FieldDate = 3,
    FieldDone = 4,
};

std::uint8_t RowOf(FormField field) { return static_cast<std::uint8_t>(field + 1); }
FormField Next(FormField field) { return static_cast<FormField>(field + 1); }
FormField Previous(FormField field) { return static_cast<FormField>(field - 1); }

// Where the entry resumes after a warning about a field's value: at that field when the box
// was closed with Ok, at the next field when it was closed with Esc.
FormField ResumeAfterBox(FormField about, std::uint16_t answer) { return answer == BoxCancel ? Next(about) : about; }

std::uint16_t Warn(EntryFault fault) { return ShowWarning(EntryFaultText(fault)); }

double& PositionOf(Observation& observation, FormField field) {
    return field == FieldLatitude ? observation.latitude : observation.longitude;
}

// Enters a position field until it is left with a text that is a packed value, or with Esc; a
// changed text's value is stored. Returns the key that left the field, without the change flag.
KeyCode EnterPosition(FormField field, double& stored) {
    // The text the form showed stands for the stored value itself, never rounded to the decimals
    // shown.
    const std::string shown = EntryText(RadiansToAngle(stored));
    std::string text = shown;
    KeyCode key = EditField(text, FieldColumn, RowOf(field), FieldWidth, FormPalette);
    if ((key & TextChangedFlag) == 0) return key;
    for (;;) {
        key &= KeyCodeBits;
        if (text == shown) return key;
        // A field emptied (or left with blanks only) reads as 0.
        const std::string_view read = text.find_first_not_of(' ') == std::string::npos ? std::string_view("0") : text;
        const auto value = field == FieldLatitude ? LatitudeFromText(read) : LongitudeFromText(read);
        if (value) {
            stored = *value;
            return key;
        }
        if (key == KeyEsc) return key;
        // Not a packed value: nothing is stored, and the field is entered again with the text as
        // typed, after the screen capture or the warning; it is read again when the field is left,
        // edited or not.
        if (key == KeyCtrlX) CaptureScreen();
        else Warn(field == FieldLatitude ? FaultLatitudeText : FaultLongitudeText);
        key = EditField(text, FieldColumn, RowOf(field), FieldWidth, FormPalette);
    }
}

// Enters the date field until its date lies within the model's period; neither answer to the
// warning moves the entry. Returns the key that left the field.
KeyCode EnterDate(PackedDate& date, const ModelChoice& model) {
    for (;;) {
        const KeyCode key = EditDate(FieldColumn, RowOf(FieldDate), FormPalette, date);
        if (DateWithinModel(date, model)) return key;
        Warn(FaultDateOutside);
    }
}

// Where the entry resumes once Enter has left the date field: FieldNone when the position lies
// within the limits. When both are refused both boxes are shown, and the second answer decides.
FormField CheckPosition(const Observation& observation) {
    FormField resume = FieldNone;
    if (!LatitudeWithin(observation.latitude)) resume = ResumeAfterBox(FieldLatitude, Warn(FaultLatitudeOutside));
    if (!LongitudeWithin(observation.longitude)) resume = ResumeAfterBox(FieldLongitude, Warn(FaultLongitudeOutside));
    return resume;
}
}  // namespace

std::string EntryText(double value) {
    // A zero that came out of a negation shows as 0.0000, like any other zero.
    return FixedText(value == 0 ? 0.0 : value, EntryDecimals);
}

void BuildMainScreen() {
    programState.mainWindow = OpenWindow(WindowLeft, WindowTop, WindowRight, WindowBottom,
                                         " Declinação Magnética "_cp850, ' ', FormPalette, SingleFrame);
    WriteAt(LabelColumn, RowOf(FieldLatitude), "Latitude  : "_cp850, FormAttr);
    WriteAt(LabelColumn, RowOf(FieldLongitude), "Longitude : "_cp850, FormAttr);
    WriteAt(LabelColumn, RowOf(FieldDate), "Data      : "_cp850, FormAttr);
    WriteAt(LabelColumn, DeclinationRow, "Declinação     : "_cp850, FormAttr);
    WriteAt(LabelColumn, VariationRow, "Variação Anual : "_cp850, FormAttr);
    DrawSeparator(DividerRow, FormPalette, SingleFrame);

    MenuBar* bar = new MenuBar();
    programState.menuBar = bar;
    bar->Place(MenuLeft, MenuRow, MenuRight, FormPalette, ' ');
    bar->AddItem("^ovo"_cp850, 'N', true);
    bar->AddItem("^lterar"_cp850, 'A', true);
    bar->AddItem("^mprimir"_cp850, 'I', true);
    bar->AddItem("^air"_cp850, 'S', true);
    bar->Draw();
    bar->Leave();
}

bool EditObservation(Observation& observation, const ModelChoice& model) {
    FormField field = FieldLatitude;
    for (;;) {
        const KeyCode key = field == FieldDate ? EnterDate(observation.date, model)
                                               : EnterPosition(field, PositionOf(observation, field));
        switch (key) {
            case KeyEsc: return false;
            case KeyUp: field = field == FieldLatitude ? FieldDate : Previous(field); break;
            case KeyDown: field = field == FieldDate ? FieldLatitude : Next(field); break;
            case KeyEnter: field = Next(field); break;
            case KeyCtrlX: CaptureScreen(); break;
            default: break;
        }
        if (field == FieldDone) field = CheckPosition(observation);
        if (field == FieldNone) return true;
    }
}

void ShowResults(const ObservationResults& results) {
    // Both areas are blanked first, so that no part of longer values shown before stays.
    FillAt(ResultColumn, DeclinationRow, ResultWidth, ' ', FormAttr);
    FillAt(ResultColumn, VariationRow, ResultWidth, ' ', FormAttr);
    if (std::fabs(results.declination) > 0) {
        WriteAt(ResultColumn, DeclinationRow, AngleText(results.declination, ResultPrecision), FormAttr);
        WriteAt(ResultColumn, VariationRow, AngleText(results.annualVariation, ResultPrecision), FormAttr);
    }
}

void ClearForm(const Observation& observation) {
    FillAt(PositionAreaColumn, RowOf(FieldLatitude), PositionAreaWidth, ' ', FormAttr);
    FillAt(PositionAreaColumn, RowOf(FieldLongitude), PositionAreaWidth, ' ', FormAttr);
    WriteAt(FieldColumn, RowOf(FieldDate), FormatDate(observation.date), FormAttr);
    ShowResults({});
}
