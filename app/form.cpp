#include "app/form.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "app/capture.h"
#include "app/programstate.h"
#include "core/angles.h"
#include "core/model.h"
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
constexpr Palette WarningPalette = 4;
constexpr std::uint16_t WarningBox = BoxWarning | BoxOk;

constexpr std::uint8_t FieldColumn = 15;
constexpr std::uint16_t FieldWidth = 12;  // aligned left
constexpr std::uint8_t DateRow = 4;
constexpr std::uint8_t ResultColumn = 18;
constexpr std::uint8_t DeclinationRow = 6;
constexpr std::uint8_t VariationRow = 7;
constexpr std::uint8_t ResultWidth = 15;


bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal order of a number's text (digits, optional point, optional exponent): the power
// of ten just above its first significant digit. Only its sign matters, so the exponent is
// read no further than a bound that any double lies within.
long DecimalOrder(std::string_view number) {
    const auto e = number.find_first_of("Ee");
    long exponent = 0;
    if (e != std::string_view::npos) {
        const std::string_view digits = number.substr(e + 1);
        for (char c : digits)
            if (IsDigit(c) && exponent < 100000) exponent = exponent * 10 + (c - '0');
        if (!digits.empty() && digits[0] == '-') exponent = -exponent;
    }
    const std::string_view mantissa = number.substr(0, e);
    const auto point = std::min(mantissa.find('.'), mantissa.size());
    const auto lead = mantissa.find_first_not_of("0.");
    if (lead == std::string_view::npos) return -100000;  // all zeros: never out of range
    // Digits before the point from the first significant one, or minus the zeros after it.
    const long order = lead < point ? static_cast<long>(point - lead) : -static_cast<long>(lead - point - 1);
    return order + exponent;
}

// Whether a value lies within [low, high]; a value that is not a number does not.
bool Within(double value, double low, double high) { return value >= low && value <= high; }
}  // namespace

double ReadNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t start = i;
    std::size_t intDigits = 0, fracDigits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++intDigits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++fracDigits;
    }
    if (intDigits + fracDigits == 0) return 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < text.size() && IsDigit(text[i])) ++i, ++expDigits;
        if (expDigits == 0) return 0;
    }
    if (i != text.size()) return 0;

    // The grammar is checked; the conversion itself is the library's, bounded by the text and
    // independent of the locale.
    double value = 0;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // Beyond the range of a double: too large reads as the largest one, too small as 0.
        value = DecimalOrder(std::string_view(first, static_cast<std::size_t>(last - first))) > 0 ? DBL_MAX : 0.0;
    } else if (error != std::errc() || end != last) {
        return 0;
    }
    return negative ? -value : value;
}

std::string EntryText(double value) {
    char text[400];
    // A zero that came out of a negation shows as 0.0000, like any other zero.
    std::snprintf(text, sizeof text, "%.4f", value == 0 ? 0.0 : value);
    return text;
}

void BuildMainScreen() {
    programState.mainWindow = OpenWindow(10, 10, 53, 22, " Declinação Magnética "_cp850, ' ', FormPalette, SingleFrame);
    WriteAt(2, 2, "Latitude  : "_cp850, FormAttr);
    WriteAt(2, 3, "Longitude : "_cp850, FormAttr);
    WriteAt(2, 4, "Data      : "_cp850, FormAttr);
    WriteAt(2, 6, "Declinação     : "_cp850, FormAttr);
    WriteAt(2, 7, "Variação Anual : "_cp850, FormAttr);
    DrawSeparator(9, FormPalette, SingleFrame);

    MenuBar* bar = new MenuBar();
    programState.menuBar = bar;
    bar->Place(12, 21, 52, FormPalette, ' ');
    bar->AddItem("^ovo"_cp850, 'N', true);
    bar->AddItem("^lterar"_cp850, 'A', true);
    bar->AddItem("^mprimir"_cp850, 'I', true);
    bar->AddItem("^air"_cp850, 'S', true);
    bar->Draw();
    bar->Leave();
}

bool EditObservation() {
    std::int16_t field = 1;
    KeyCode key = 0;
    std::string buffer;
    for (;;) {
        // Prepare the field; the date field is entered here and checked against the period.
        if (field == 1) {
            buffer = EntryText(RadiansToAngle(programState.latitude));
        } else if (field == 2) {
            buffer = EntryText(RadiansToAngle(programState.longitude));
        } else if (field == 3) {
            key = EditDate(FieldColumn, DateRow, FormPalette, programState.date);
            const double year = DecimalYear(programState.date);
            if (!(year >= YearMin && year < YearEnd))
                key = ShowMessageBox(WarningBox, WarningPalette, "Data fora dos limites"_cp850);
        }
        if (field < 3)
            key = EditField(buffer, FieldColumn, static_cast<std::uint8_t>(field + 1), FieldWidth, FormPalette);

        if (key & TextChangedFlag) {
            key &= 0x1FF;
            const double value = AngleToRadians(ReadNumber(buffer));
            // A latitude beyond the northern limit is taken as south; a longitude is always west.
            if (field == 1) programState.latitude = value > LatitudeMax ? -value : value;
            else if (field == 2) programState.longitude = -std::fabs(value);
        }

        switch (key) {
            case KeyUp: field = static_cast<std::int16_t>(field == 1 ? 3 : field - 1); break;
            case KeyDown: field = static_cast<std::int16_t>(field == 3 ? 1 : field + 1); break;
            case KeyEnter: ++field; break;
            case KeyCtrlX: CaptureScreen(); break;
            default: break;
        }
        if (field <= 3 && key != KeyEsc) continue;
        if (key == KeyEsc) return false;

        // Enter left the date field: check the position. A box's answer (Ok 1, Esc 2) decides
        // where the entry resumes.
        field = 0;
        if (!Within(programState.latitude, LatitudeMin, LatitudeMax))
            field = static_cast<std::int16_t>(
                ShowMessageBox(WarningBox, WarningPalette, "Latitude fora dos limites"_cp850));
        if (!Within(programState.longitude, LongitudeMin, LongitudeMax))
            field = static_cast<std::int16_t>(
                ShowMessageBox(WarningBox, WarningPalette, "Longitude fora dos limites"_cp850) + 1);
        if (field <= 0) return true;
    }
}

void ShowResults(double declinationValue, double variationValue) {
    if (std::fabs(declinationValue) > 0) {
        WriteAt(ResultColumn, DeclinationRow, AngleText(declinationValue, 4), FormAttr);
        WriteAt(ResultColumn, VariationRow, AngleText(variationValue, 4), FormAttr);
    } else {
        FillAt(ResultColumn, DeclinationRow, ResultWidth, ' ', FormAttr);
        FillAt(ResultColumn, VariationRow, ResultWidth, ' ', FormAttr);
    }
}

void CalculateDeclination() {
    const double x = programState.latitude * 180 / std::numbers::pi + LatitudeShift;
    const double y = programState.longitude * 180 / std::numbers::pi + LongitudeShift;
    const double t = DecimalYear(programState.date) - ModelEpoch;
    programState.declination = EvaluateDeclination(y, x, t);
    programState.annualVariation = EvaluateAnnualVariation(y, x, t);
    ShowResults(0, 0);
    ShowResults(programState.declination, programState.annualVariation);
}

void ClearForm() {
    FillAt(14, 2, 18, ' ', FormAttr);
    FillAt(14, 3, 18, ' ', FormAttr);
    WriteAt(FieldColumn, DateRow, FormatDate(programState.date), FormAttr);
    ShowResults(0, 0);
}
