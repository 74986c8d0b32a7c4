// Coordinate systems: positions as plans give them (UTM east and north on SIRGAS 2000, or on the
// older SAD69 and Córrego Alegre, or any system PROJ knows) turned into latitude and longitude on
// SIRGAS 2000, and the meridian convergence of a projected system, through PROJ. PROJ never
// reaches the network: a datum shift whose grid is not installed is done by the shift that needs
// none (SAD69 and Córrego Alegre to SIRGAS 2000 by their published translations, a few metres).
//
// The records and functions here hold no PROJ type: the program opens them as the module
// "vort_crs" (its table, CrsFunctions, below) only when a coordinate system is asked for, so that
// PROJ is loaded then and never at the start of the form. Tests link the functions directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// PROJ's objects for one opened system (its own context among them). An opened system is used by
// one thread at a time; another thread opens its own from the same text.
struct CrsObjects;

// Why a text opens no coordinate system.
enum class CrsFault : std::uint8_t {
    None,
    Unknown,        // PROJ does not know it; `detail` is PROJ's reason
    Approximate,    // a name PROJ only knows one like; `detail` is the name it knows
    UtmZone,        // "utm" with a zone that is not one of Brazil's, 18S to 25S
    NotHorizontal,  // a system that gives no horizontal position (geocentric, vertical); `detail` is its name
};

// An opened coordinate system, or why it was not opened.
struct CoordinateSystem {
    CrsObjects* objects = nullptr;  // null when refused
    bool projected = false;         // positions in east and north; else latitude and longitude
    std::string name;               // the system's name as PROJ gives it ("SIRGAS 2000 / UTM zone 23S")
    CrsFault fault = CrsFault::None;
    std::string detail;  // what the fault names, UTF-8 as PROJ writes it
    bool Opened() const { return objects != nullptr; }
};

// Opens a coordinate system from its text: anything PROJ reads (an authority and code such as
// "EPSG:31983", a PROJ string, WKT, PROJJSON, an exact name), or "utm 23S" for SIRGAS 2000 / UTM
// of a zone from 18S to 25S (EPSG:31978 to 31985). A system must give horizontal positions:
// projected or geographic (the horizontal part of a compound one). Refused with the reason when
// PROJ does not know the text, or knows only a name like it.
CoordinateSystem OpenCrs(std::string_view text);
// Gives back what OpenCrs took; the system is then closed (not opened, with no fault).
void CloseCrs(CoordinateSystem& crs);

// A position on SIRGAS 2000 (EPSG:4674), radians, north and east positive.
struct SirgasPosition {
    double latitude = 0;
    double longitude = 0;
};
// A projected system's east and north (in its own units, metres for UTM) on SIRGAS 2000, the
// datum shift included; a geographic system's latitude and longitude (radians, on its own datum)
// the same way. Empty when PROJ cannot take the position there (or the system is the other kind).
std::optional<SirgasPosition> ProjectedToSirgas(const CoordinateSystem& crs, double east, double north);
std::optional<SirgasPosition> GeographicToSirgas(const CoordinateSystem& crs, double latitude, double longitude);

// The meridian convergence of a projected system at a position on SIRGAS 2000: the angle from
// true north to the grid's north, clockwise, in radians (0 on a UTM zone's central meridian,
// negative east of it in the southern hemisphere). Empty for a geographic system or where PROJ
// cannot compute it.
std::optional<double> MeridianConvergence(const CoordinateSystem& crs, SirgasPosition position);

// Whether PROJ would reach the network for this system (never: the opening turns it off whatever
// PROJ's environment and configuration say).
bool CrsNetworkEnabled(const CoordinateSystem& crs);

// The grid declination: the angle from the grid's north to magnetic north, clockwise, the
// declination (from true north to magnetic north) less the convergence (from true north to the
// grid's north). As the margin of a topographic sheet draws them.
inline double GridDeclination(double declination, double convergence) { return declination - convergence; }

// The module's table: the functions above, as the module "vort_crs" gives them
// (platform::OpenModule("vort_crs", why) and its entry's table).
struct CrsFunctions {
    CoordinateSystem (*open)(std::string_view text);
    void (*close)(CoordinateSystem& crs);
    std::optional<SirgasPosition> (*projectedToSirgas)(const CoordinateSystem& crs, double east, double north);
    std::optional<SirgasPosition> (*geographicToSirgas)(const CoordinateSystem& crs, double latitude, double longitude);
    std::optional<double> (*meridianConvergence)(const CoordinateSystem& crs, SirgasPosition position);
};
constexpr std::string_view CrsModuleName = "vort_crs";
