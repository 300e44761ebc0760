#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace splintra {

/// The log services a run may make files for.
enum class Service : std::uint8_t { None, Pota, Wwff, Lotw, Qrz, ClubLog, Eqsl, Web };

/// What a service takes, as far as the division goes.
struct ServiceRow {
    Service service;
    const char* name;     ///< the tool's word for it: "pota"
    const char* caption;  ///< the window's: "POTA"
    /// Whether a file is a park's day (POTA, WWFF); else the log is divided into a series per
    /// `key` (see GroupKey), each by the caps.
    bool byPark;
    const char* key;
    std::int64_t records, bytes;  ///< the caps of a file; 0: none
};

inline constexpr ServiceRow kServiceRows[] = {
    {Service::None, "none", "None", false, "", 0, 0},
    {Service::Pota, "pota", "POTA", true, "", 0, 0},
    {Service::Wwff, "wwff", "WWFF", true, "", 0, 0},
    {Service::Lotw, "lotw", "LoTW", false,
     "station_callsign,my_dxcc,my_gridsquare,my_state,my_cnty", 0, 0},
    {Service::Qrz, "qrz", "QRZ", false, "station_callsign", 0, 0},
    {Service::ClubLog, "clublog", "Club Log", false, "station_callsign", 0, 0},
    {Service::Eqsl, "eqsl", "eQSL", false, "station_callsign", 1000, 0},
    {Service::Web, "web", "Web logger", false, "station_callsign", 1000, 2000000},
};

/// The row of a service.
constexpr const ServiceRow& serviceRow(Service service) {
    return kServiceRows[static_cast<std::size_t>(service)];
}
/// The service the tool's word (in any letter case) or the window's caption names.
std::optional<Service> serviceNamed(std::string_view name);
/// The tool's words for the services, "pota, wwff, …", for a message.
std::string serviceNamesText();

}  // namespace splintra
