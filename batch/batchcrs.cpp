// The batch's coordinate systems: the module opened, the refusals in words, one reader's opened
// systems and the positions of its lines.
#include "batch/batchcrs.h"

#include "core/observation.h"
#include "platform/cp850.h"
#include "platform/platform.h"

const CrsFunctions* OpenCrsModule(std::string& message) {
    std::string why;
    // The module's entry is a function whose result is the table of functions; `message` is
    // written only when the opening fails.
    if (const platform::ModuleEntry entry = platform::OpenModule(CrsModuleName, why))
        return static_cast<const CrsFunctions*>(entry());
    message = std::string("vort: o módulo dos sistemas de coordenadas ("_cp850) + std::string(CrsModuleName) +
              std::string(".so) não pôde ser aberto: "_cp850) + why + "\n";  // the loader's reasons, code page 850
    return nullptr;
}

std::string CrsRefusalText(std::string_view text, const CoordinateSystem& crs) {
    std::string quoted = "sistema de coordenadas \"" + std::string(text) + "\" ";
    // The detail arrives in UTF-8 and needs converting, while the quoted text is in code page 850
    // already.
    const std::string detail = platform::Utf8ToCp850(crs.detail);
    switch (crs.fault) {
        case CrsFault::UtmZone:
            return quoted + std::string("fora do Brasil: os fusos UTM do Brasil vão de 18S a 25S"_cp850);
        case CrsFault::Approximate: return quoted + "desconhecido (o PROJ tem \"" + detail + "\")";
        case CrsFault::NotHorizontal:
            return quoted + std::string("não dá posições horizontais (\""_cp850) + detail + "\")";
        case CrsFault::Unknown:
        // None shares Unknown's wording after the switch, so a text comes back for either.
        case CrsFault::None: break;
    }
    return quoted + "desconhecido: " + detail;
}

ReaderCrs& ReaderCrs::operator=(const ReaderCrs& other) {
    if (this == &other) return *this;
    // The system held must be closed through the table that opened it, so this comes before
    // `functions_` is replaced.
    if (crs_) functions_->close(*crs_);
    // Emptied, so that the next Crs() opens the new text and the old system is not closed twice.
    crs_.reset();
    functions_ = other.functions_;
    text_ = other.text_;
    return *this;
}

ReaderCrs::~ReaderCrs() {
    if (crs_) functions_->close(*crs_);
}

// A failed opening is kept like a good one, so the text is not tried again at each line. Given()
// must be true: the table is used without a check.
const CoordinateSystem& ReaderCrs::Crs() {
    if (!crs_) crs_ = functions_->open(text_);
    return *crs_;
}

namespace {

constexpr std::string_view OutsideSystem = "posição fora do sistema de coordenadas"_cp850;
constexpr std::string_view OutsideGrid = "posição fora da quadrícula"_cp850;
constexpr std::string_view EastInvalid = "E inválido"_cp850;
constexpr std::string_view NorthInvalid = "N inválido"_cp850;
constexpr std::string_view BothInvalid = "E e N inválidos"_cp850;

}  // namespace

std::optional<SirgasPosition> PositionFromEastNorth(ReaderCrs& crs, std::string_view east, std::string_view north,
                                                    std::string& fault) {
    // Both fields are read before either is judged, so that one message can name both: "abc" and
    // "7400000" give "E inválido", "abc" and "def" give "E e N inválidos".
    const auto e = ReadNumber(east), n = ReadNumber(north);
    if (!e || !n) {
        fault = !e && !n ? BothInvalid : !e ? EastInvalid : NorthInvalid;
        return std::nullopt;
    }
    auto position = crs.Functions().projectedToSirgas(crs.Crs(), *e, *n);
    if (!position) fault = OutsideSystem;
    return position;
}

std::optional<SirgasPosition> PositionFromLatitudeLongitude(ReaderCrs& crs, double latitude, double longitude,
                                                            std::string& fault) {
    auto position = crs.Functions().geographicToSirgas(crs.Crs(), latitude, longitude);
    if (!position) fault = OutsideSystem;
    return position;
}

std::optional<double> GridConvergence(ReaderCrs& grid, SirgasPosition position, std::string& fault) {
    auto convergence = grid.Functions().meridianConvergence(grid.Crs(), position);
    // The grid has its own message, which tells its refusal from that of the positions' system.
    if (!convergence) fault = OutsideGrid;
    return convergence;
}
