// The batch's coordinate systems: the system its positions are given in (east and north of a
// plan, or latitude and longitude on another datum) and the grid whose north the results are
// also given from. Their functions come from a table (CrsFunctions): the program's is the
// module vort_crs, opened only when a system is asked for; a test hands the functions linked in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/crs/crs.h"

// Opens the module of the coordinate systems; null, with the message to give (code page 850,
// "vort: " and a line end included), when it cannot be opened.
const CrsFunctions* OpenCrsModule(std::string& message);

// Why a text opens no coordinate system, in words (code page 850), after the text quoted:
// `sistema de coordenadas "EPSG:99999" desconhecido: crs not found`. The text is the user's, as
// given (code page 850).
std::string CrsRefusalText(std::string_view text, const CoordinateSystem& crs);

// A coordinate system one reader of lines uses: opened from its text (UTF-8, as PROJ reads it)
// on first use. A copy, another thread's reader, opens its own, as PROJ's objects are one
// thread's at a time.
class ReaderCrs {
  public:
    ReaderCrs() = default;
    ReaderCrs(const CrsFunctions* functions, std::string text) : functions_(functions), text_(std::move(text)) {}
    ReaderCrs(const ReaderCrs& other) : functions_(other.functions_), text_(other.text_) {}
    ReaderCrs& operator=(const ReaderCrs& other);
    ~ReaderCrs();
    // Whether a system is asked for.
    bool Given() const { return functions_ != nullptr; }
    const CrsFunctions& Functions() const { return *functions_; }
    // The system opened; not Opened() when it cannot be (the batch refuses it before reading).
    const CoordinateSystem& Crs();

  private:
    const CrsFunctions* functions_ = nullptr;
    std::string text_;
    std::optional<CoordinateSystem> crs_;
};

// The position a line's east and north fields give (numbers, a full stop or a comma for the
// decimal point), on SIRGAS 2000; empty with the reason in `fault` (code page 850) when a field
// is no number or the system cannot take the position.
std::optional<SirgasPosition> PositionFromEastNorth(ReaderCrs& crs, std::string_view east, std::string_view north,
                                                    std::string& fault);
// The position of a latitude and longitude (radians) on a geographic system's datum, on SIRGAS
// 2000; empty with the reason in `fault` when the system cannot take it.
std::optional<SirgasPosition> PositionFromLatitudeLongitude(ReaderCrs& crs, double latitude, double longitude,
                                                            std::string& fault);
// The meridian convergence of the grid (a projected system) at a position; empty with the reason
// in `fault` where PROJ cannot compute it.
std::optional<double> GridConvergence(ReaderCrs& grid, SirgasPosition position, std::string& fault);
