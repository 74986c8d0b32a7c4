#include "app/form.h"

#include <cmath>

#include "app/capture.h"
#include "app/observation.h"
#include "app/programstate.h"
#include "app/warning.h"
#include "core/angles.h"
#include "dates/calendar.h"
#include "dates/datefield.h"
#include "menubar/menubar.h"
#include "platform/cp850.h"
#include "toolkit/keyboard.h"
#include "toolkit/lineeditor.h"
#include "toolkit/messagebox.h"
#include "toolkit/screen.h"
#include "toolkit/window.h"

namespace {
constexpr Palette FormPalette = 3;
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

bool EditObservation() {
    FormField field = FieldLatitude;
    KeyCode key = 0;
    std::string buffer;     // the text of the position field being entered
    std::string shown;      // the text the form gave that field
    bool keepText = false;  // enter the field again with the text as typed
    for (;;) {
        // A text kept from a refusal is read again when the field is left, edited or not.
        const bool kept = keepText;
        // Prepare the field; the date field is entered here and checked against the period.
        if (field == FieldDate) {
            key = EditDate(FieldColumn, RowOf(FieldDate), FormPalette, programState.date);
            if (!DateWithin(programState.date)) {
                // Neither answer moves the entry: the date field is entered again.
                Warn(FaultDateOutside);
                continue;
            }
        } else {
            const double stored = field == FieldLatitude ? programState.latitude : programState.longitude;
            shown = EntryText(RadiansToAngle(stored));
            if (!keepText) buffer = shown;
            keepText = false;
            key = EditField(buffer, FieldColumn, RowOf(field), FieldWidth, FormPalette);
        }

        const bool changed = (key & TextChangedFlag) != 0 || kept;
        key &= KeyCodeBits;
        if (changed) {
            // The text the form showed stands for the stored value itself, never rounded to
            // the decimals shown.
            if (field != FieldDate && buffer != shown) {
                const bool latitude = field == FieldLatitude;
                // A field emptied (or left with blanks only) reads as 0.
                const std::string_view text =
                    buffer.find_first_not_of(' ') == std::string::npos ? std::string_view("0") : buffer;
                const auto value = latitude ? LatitudeFromText(text) : LongitudeFromText(text);
                if (value) {
                    (latitude ? programState.latitude : programState.longitude) = *value;
                } else if (key != KeyEsc) {
                    // Not a packed value: nothing is stored, and the field is entered again
                    // with the text as typed, after the screen capture or the warning.
                    keepText = true;
                    if (key == KeyCtrlX) CaptureScreen();
                    else Warn(latitude ? FaultLatitudeText : FaultLongitudeText);
                    continue;
                }
            }
        }

        switch (key) {
            case KeyUp: field = field == FieldLatitude ? FieldDate : Previous(field); break;
            case KeyDown: field = field == FieldDate ? FieldLatitude : Next(field); break;
            case KeyEnter: field = Next(field); break;
            case KeyCtrlX: CaptureScreen(); break;
            default: break;
        }
        if (key == KeyEsc) return false;
        if (field != FieldDone) continue;

        // Enter left the date field: check the position. When both are refused both boxes are
        // shown, and the second answer decides where the entry resumes.
        field = FieldNone;
        if (!LatitudeWithin(programState.latitude)) field = ResumeAfterBox(FieldLatitude, Warn(FaultLatitudeOutside));
        if (!LongitudeWithin(programState.longitude))
            field = ResumeAfterBox(FieldLongitude, Warn(FaultLongitudeOutside));
        if (field == FieldNone) return true;
    }
}

void ShowResults(double declinationValue, double variationValue) {
    if (std::fabs(declinationValue) > 0) {
        WriteAt(ResultColumn, DeclinationRow, AngleText(declinationValue, ResultPrecision), FormAttr);
        WriteAt(ResultColumn, VariationRow, AngleText(variationValue, ResultPrecision), FormAttr);
    } else {
        FillAt(ResultColumn, DeclinationRow, ResultWidth, ' ', FormAttr);
        FillAt(ResultColumn, VariationRow, ResultWidth, ' ', FormAttr);
    }
}

void CalculateDeclination() {
    const ObservationResults results =
        ComputeObservation({programState.latitude, programState.longitude, programState.date});
    programState.declination = results.declination;
    programState.annualVariation = results.annualVariation;
    ShowResults(0, 0);
    ShowResults(programState.declination, programState.annualVariation);
}

void ClearForm() {
    FillAt(PositionAreaColumn, RowOf(FieldLatitude), PositionAreaWidth, ' ', FormAttr);
    FillAt(PositionAreaColumn, RowOf(FieldLongitude), PositionAreaWidth, ' ', FormAttr);
    WriteAt(FieldColumn, RowOf(FieldDate), FormatDate(programState.date), FormAttr);
    ShowResults(0, 0);
}
