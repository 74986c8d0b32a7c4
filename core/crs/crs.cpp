// Coordinate systems through PROJ: the opening of a system from its text, its positions on
// SIRGAS 2000 and its meridian convergence.
#include "core/crs/crs.h"

#include <proj.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

// PROJ's objects of an opened system, all in its own context.
struct CrsObjects {
    PJ_CONTEXT* context = nullptr;
    std::string lastError;   // the last error PROJ logged in the context
    PJ* crs = nullptr;       // the horizontal system, as opened (a bound one keeps its shift)
    PJ* toSirgas = nullptr;  // its positions (east and north, or longitude and latitude in degrees) to SIRGAS 2000
    // A projected system: the projection (for its factors) and SIRGAS 2000 to the longitude and
    // latitude of its own geodetic system, where the factors are computed.
    PJ* projection = nullptr;
    PJ* sirgasToBase = nullptr;
    // The projection alone (from its PROJ string), whose factors PROJ computes at once: for a
    // system, proj_factors makes its operation again at every call. Null when the system has no
    // PROJ string; the system's own factors are used then.
    PJ* projectionAlone = nullptr;
};

namespace {

constexpr std::string_view SirgasGeographic = "EPSG:4674";
constexpr double DegreesPerRadian = 180 / std::numbers::pi;

// PROJ's messages go to the context's own record, not to standard error; an opening that fails
// quotes the last of them.
void RecordProjMessage(void* objects, int level, const char* message) {
    if (level > PJ_LOG_ERROR || message == nullptr) return;
    std::string_view text = message;
    // "proj_create: crs not found" says which function failed before the reason itself.
    if (const auto colon = text.find(": "); colon != std::string_view::npos && text.substr(0, 5) == "proj_")
        text.remove_prefix(colon + 2);
    static_cast<CrsObjects*>(objects)->lastError = text;
}

void Destroy(CrsObjects* objects) {
    for (PJ* object :
         {objects->crs, objects->toSirgas, objects->projection, objects->sirgasToBase, objects->projectionAlone})
        if (object != nullptr) proj_destroy(object);
    if (objects->context != nullptr) proj_context_destroy(objects->context);
    delete objects;  // NOLINT(cppcoreguidelines-owning-memory): the record is handed out as a plain pointer
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// "utm 23S" (blanks and case free): the zone's number; 0 when the text is no such form.
int ShortUtmZone(std::string_view text) {
    if (text.size() < 4 || !EqualIgnoringCase(text.substr(0, 3), "utm")) return 0;
    text = Trimmed(text.substr(3));
    if (text.empty() || (text.back() != 'S' && text.back() != 's')) return 0;
    text = Trimmed(text.substr(0, text.size() - 1));
    int zone = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), zone);
    return error == std::errc{} && end == text.data() + text.size() && zone > 0 ? zone : 0;
}

// A text that is a name alone: no authority, no PROJ string, no WKT, no PROJJSON.
bool IsBareName(std::string_view text) { return text.find_first_of(":+=[{") == std::string_view::npos; }

// The text PROJ is given: a PROJ string is read as a coordinate system, as cs2cs reads it.
std::string ProjText(std::string_view text) {
    std::string given(text);
    if (!given.empty() && given.front() == '+' && given.find("type=crs") == std::string::npos) given += " +type=crs";
    return given;
}

// The horizontal system of an opened one: the system itself when it is projected or
// geographic (a bound one through its base), the first part of a compound one; null otherwise.
// `projected` tells which.
PJ* HorizontalPart(PJ_CONTEXT* context, PJ* crs, bool& projected) {
    PJ* part =
        proj_get_type(crs) == PJ_TYPE_COMPOUND_CRS ? proj_crs_get_sub_crs(context, crs, 0) : proj_clone(context, crs);
    if (part == nullptr) return nullptr;
    PJ* base = proj_get_type(part) == PJ_TYPE_BOUND_CRS ? proj_get_source_crs(context, part) : nullptr;
    const PJ_TYPE type = proj_get_type(base != nullptr ? base : part);
    if (base != nullptr) proj_destroy(base);
    projected = type == PJ_TYPE_PROJECTED_CRS;
    if (projected || type == PJ_TYPE_GEOGRAPHIC_2D_CRS || type == PJ_TYPE_GEOGRAPHIC_3D_CRS) return part;
    proj_destroy(part);
    return nullptr;
}

// The transformation from one system to another, with east (or longitude) first whatever the
// systems' axis order.
PJ* EastFirstTransformation(PJ_CONTEXT* context, const PJ* source, const PJ* target) {
    PJ* transformation = proj_create_crs_to_crs_from_pj(context, source, target, nullptr, nullptr);
    if (transformation == nullptr) return nullptr;
    PJ* eastFirst = proj_normalize_for_visualization(context, transformation);
    proj_destroy(transformation);
    return eastFirst;
}

// The projection of a projected system, through the base of a bound one.
PJ* ProjectedSystem(PJ_CONTEXT* context, PJ* crs) {
    if (proj_get_type(crs) == PJ_TYPE_BOUND_CRS) return proj_get_source_crs(context, crs);
    return proj_clone(context, crs);
}

// The projection of a projected system as an operation of its own, from its PROJ string; null
// when it has none.
PJ* ProjectionAlone(PJ_CONTEXT* context, const PJ* projected) {
    const char* definition = proj_as_proj_string(context, projected, PJ_PROJ_5, nullptr);
    if (definition == nullptr) return nullptr;
    std::string operation = definition;
    constexpr std::string_view AsSystem = " +type=crs";
    if (const auto at = operation.find(AsSystem); at != std::string::npos) operation.erase(at, AsSystem.size());
    return proj_create(context, operation.c_str());
}

// Fills in the objects of an opened horizontal system; false when PROJ cannot make them.
bool PrepareTransformations(CrsObjects& objects, bool projected) {
    PJ* sirgas = proj_create(objects.context, std::string(SirgasGeographic).c_str());
    if (sirgas == nullptr) return false;
    objects.toSirgas = EastFirstTransformation(objects.context, objects.crs, sirgas);
    if (projected) {
        objects.projection = ProjectedSystem(objects.context, objects.crs);
        if (objects.projection != nullptr)
            objects.projectionAlone = ProjectionAlone(objects.context, objects.projection);
        PJ* base =
            objects.projection != nullptr ? proj_crs_get_geodetic_crs(objects.context, objects.projection) : nullptr;
        if (base != nullptr) {
            objects.sirgasToBase = EastFirstTransformation(objects.context, sirgas, base);
            proj_destroy(base);
        }
    }
    proj_destroy(sirgas);
    return objects.toSirgas != nullptr && (!projected || objects.sirgasToBase != nullptr);
}

CoordinateSystem Refused(CrsObjects* objects, CrsFault fault, std::string detail) {
    if (objects != nullptr) Destroy(objects);
    CoordinateSystem refused;
    refused.fault = fault;
    refused.detail = std::move(detail);
    return refused;
}

std::optional<SirgasPosition> ToSirgas(const CoordinateSystem& crs, double x, double y) {
    const PJ_COORD sirgas = proj_trans(crs.objects->toSirgas, PJ_FWD, proj_coord(x, y, 0, 0));
    if (!std::isfinite(sirgas.lp.lam) || !std::isfinite(sirgas.lp.phi)) return std::nullopt;
    return SirgasPosition{sirgas.lp.phi / DegreesPerRadian, sirgas.lp.lam / DegreesPerRadian};
}

}  // namespace

CoordinateSystem OpenCrs(std::string_view text) {
    text = Trimmed(text);
    std::string given;
    if (const int zone = ShortUtmZone(text); zone != 0) {
        if (zone < 18 || zone > 25) return Refused(nullptr, CrsFault::UtmZone, {});
        given = "EPSG:" + std::to_string(31960 + zone);  // 31978 is zone 18S, 31985 zone 25S
    } else {
        given = ProjText(text);
    }
    auto* objects = new CrsObjects;  // NOLINT(cppcoreguidelines-owning-memory): freed by CloseCrs
    objects->context = proj_context_create();
    if (objects->context == nullptr) return Refused(objects, CrsFault::Unknown, "no PROJ context");
    // The network is turned off whatever PROJ_NETWORK or proj.ini say; a shift grid that is not
    // installed is then never fetched, and the operation that needs none is used.
    proj_context_set_enable_network(objects->context, 0);
    proj_log_func(objects->context, objects, RecordProjMessage);
    proj_log_level(objects->context, PJ_LOG_ERROR);

    PJ* opened = given.empty() ? nullptr : proj_create(objects->context, given.c_str());
    if (opened == nullptr) {
        std::string reason =
            objects->lastError.empty() ? std::string("unrecognized format / unknown name") : objects->lastError;
        return Refused(objects, CrsFault::Unknown, std::move(reason));
    }
    const char* openedName = proj_get_name(opened);
    std::string name = openedName != nullptr ? openedName : "";
    // PROJ takes a name it does not have for the first one like it ("foo" is Amersfoort): only
    // the very name is taken.
    if (IsBareName(given) && !EqualIgnoringCase(name, given)) {
        proj_destroy(opened);
        return Refused(objects, CrsFault::Approximate, std::move(name));
    }
    bool projected = false;
    objects->crs = HorizontalPart(objects->context, opened, projected);
    proj_destroy(opened);
    if (objects->crs == nullptr) return Refused(objects, CrsFault::NotHorizontal, std::move(name));
    if (!PrepareTransformations(*objects, projected)) {
        std::string reason =
            objects->lastError.empty() ? std::string("no transformation to SIRGAS 2000") : objects->lastError;
        return Refused(objects, CrsFault::Unknown, std::move(reason));
    }
    CoordinateSystem crs;
    crs.objects = objects;
    crs.projected = projected;
    crs.name = std::move(name);
    return crs;
}

void CloseCrs(CoordinateSystem& crs) {
    if (crs.objects != nullptr) Destroy(crs.objects);
    crs = CoordinateSystem{};
}

std::optional<SirgasPosition> ProjectedToSirgas(const CoordinateSystem& crs, double east, double north) {
    if (!crs.Opened() || !crs.projected) return std::nullopt;
    return ToSirgas(crs, east, north);
}

std::optional<SirgasPosition> GeographicToSirgas(const CoordinateSystem& crs, double latitude, double longitude) {
    if (!crs.Opened() || crs.projected) return std::nullopt;
    return ToSirgas(crs, longitude * DegreesPerRadian, latitude * DegreesPerRadian);
}

std::optional<double> MeridianConvergence(const CoordinateSystem& crs, SirgasPosition position) {
    if (!crs.Opened() || !crs.projected) return std::nullopt;
    // The factors are the projection's, at the position on the system's own datum (radians).
    const PJ_COORD base =
        proj_trans(crs.objects->sirgasToBase, PJ_FWD,
                   proj_coord(position.longitude * DegreesPerRadian, position.latitude * DegreesPerRadian, 0, 0));
    if (!std::isfinite(base.lp.lam) || !std::isfinite(base.lp.phi)) return std::nullopt;
    PJ* projection = crs.objects->projectionAlone != nullptr ? crs.objects->projectionAlone : crs.objects->projection;
    const PJ_FACTORS factors =
        proj_factors(projection, proj_coord(base.lp.lam / DegreesPerRadian, base.lp.phi / DegreesPerRadian, 0, 0));
    if (proj_errno(projection) != 0) {
        proj_errno_reset(projection);
        return std::nullopt;
    }
    if (!std::isfinite(factors.meridian_convergence)) return std::nullopt;
    return factors.meridian_convergence;
}

bool CrsNetworkEnabled(const CoordinateSystem& crs) {
    return crs.Opened() && proj_context_is_network_enabled(crs.objects->context) != 0;
}
