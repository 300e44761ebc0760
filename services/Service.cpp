/*
 * Finds a service by its word or caption, and joins the words for messages.
 */
#include "Service.h"

#include "Ascii.h"

namespace splintra {

std::optional<Service> serviceNamed(std::string_view name) {
    for (const ServiceRow& row : kServiceRows)
        if (equalIgnoringCase(name, row.name) || name == row.caption) return row.service;
    return std::nullopt;
}

std::string serviceNamesText() {
    std::string text;
    for (const ServiceRow& row : kServiceRows) {
        // "none" is not offered here, though serviceNamed takes it.
        if (row.service == Service::None) continue;
        if (!text.empty()) text += ", ";
        text += row.name;
    }
    return text;
}

}  // namespace splintra
