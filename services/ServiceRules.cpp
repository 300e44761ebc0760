#include "ServiceRules.h"

#include <algorithm>

#include "Ascii.h"
#include "Parks.h"

namespace splintra {

namespace {

// A list of parks is read whole up to this length; a longer field is refused.
constexpr std::size_t kLongestList = 4096;

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

ServiceRules::Judgement refused(std::string field, std::string reason) {
    return {ServiceRules::Verdict::Refused, std::move(field), std::move(reason)};
}

}  // namespace

std::string shortActivationText(std::string_view park, std::string_view day, std::int64_t qsos) {
    return std::string(park) + " on " + std::string(day.substr(0, 4)) + "-" +
           std::string(day.substr(4, 2)) + "-" + std::string(day.substr(6, 2)) + ": " +
           std::to_string(qsos) + (qsos == 1 ? " QSO" : " QSOs") + "; an activation needs " +
           std::to_string(kActivationQsos);
}

ServiceRules::ServiceRules(Service service, std::optional<Since> since, WatchedFields& watched,
                           std::uint32_t today)
    : service_(service), since_(since), today_(today) {
    const auto watch = [&watched](const char* name) { return watched.watch(name); };
    const bool byPark = serviceRow(service_).byPark;
    if (since_ || byPark || service_ == Service::Lotw) {
        date_ = watch("qso_date");
        time_ = watch("time_on");
    }
    // The fields every service that refuses QSOs reads.
    if (byPark || service_ == Service::Lotw) {
        call_ = watch("call");
        band_ = watch("band");
        mode_ = watch("mode");
    }
    if (byPark) {
        const bool pota = service_ == Service::Pota;
        submode_ = watch("submode");
        station_ = watch("station_callsign");
        operator_ = watch("operator");
        own_ = ParkFields{watch("my_sig"), watch("my_sig_info"),
                          watch(pota ? "my_pota_ref" : "my_wwff_ref")};
        hunted_ =
            ParkFields{watch("sig"), watch("sig_info"), watch(pota ? "pota_ref" : "wwff_ref")};
    }
    if (service_ == Service::Lotw) {
        freq_ = watch("freq");
        propMode_ = watch("prop_mode");
        satName_ = watch("sat_name");
    }
}

std::string_view ServiceRules::value(const RecordValues& values,
                                     std::optional<FieldId> field) const {
    return field ? trimmed(values.value(*field)) : std::string_view();
}

ServiceRules::Judgement ServiceRules::judge(const RecordValues& values) {
    if (since_) {
        switch (since_->placeOf(value(values, date_), value(values, time_))) {
            case Since::Place::Before:
                return {Verdict::BeforeSince, "", ""};
            case Since::Place::FromIt:
                break;
            case Since::Place::Unknown:
                return value(values, date_).empty() || !dayOf(value(values, date_))
                           ? refused("QSO_DATE",
                                     "no date YYYYMMDD to hold against --since " + since_->text())
                           : refused("TIME_ON",
                                     "no time HHMM to hold against --since " + since_->text());
        }
    }
    const std::string_view caption = serviceRow(service_).caption;
    const auto needs = [&](std::optional<FieldId> field, const char* name,
                           const char* all) -> std::optional<Judgement> {
        if (!value(values, field).empty()) return std::nullopt;
        return refused("",
                       "no " + std::string(name) + ": " + std::string(caption) + " needs " + all);
    };
    if (service_ == Service::Lotw) {
        constexpr const char* all = "CALL, QSO_DATE, TIME_ON, MODE, and BAND or FREQ";
        for (const auto& [field, name] : {std::pair{call_, "CALL"}, std::pair{date_, "QSO_DATE"},
                                          std::pair{time_, "TIME_ON"}, std::pair{mode_, "MODE"}})
            if (auto j = needs(field, name, all)) return *j;
        if (value(values, band_).empty() && value(values, freq_).empty())
            return refused("", "neither BAND nor FREQ: LoTW needs one of them");
        if (equalIgnoringCase(value(values, propMode_), "SAT") && value(values, satName_).empty())
            return refused("PROP_MODE", "SAT without a SAT_NAME, which LoTW needs");
        return {};
    }
    if (!byPark()) return {};

    // A QSO with no park of its own is none of an activation: it goes into no file, unrefused.
    for (ParkList* list : {&parks_.own, &parks_.hunted}) {
        list->parks.clear();
        list->fields.clear();
    }
    std::string field;
    if (auto problem = parkProblem(values, *own_, true, parks_.own, field))
        return refused(field, *problem);
    if (parks_.own.parks.empty()) return {Verdict::NoPark, "", ""};

    const bool pota = service_ == Service::Pota;
    std::string_view activator = value(values, station_);
    const char* activatorField = "STATION_CALLSIGN";
    if (activator.empty()) {
        activator = value(values, operator_);
        activatorField = "OPERATOR";
    }
    if (activator.empty())
        return refused("", "no activator call: " + std::string(caption) +
                               " needs STATION_CALLSIGN or OPERATOR");
    if (!isCall(activator))
        return refused(activatorField, "the call " + std::string(activator) +
                                           " holds characters other than A-Z, 0-9 and /");
    const char* all = pota ? "CALL, QSO_DATE, TIME_ON and BAND" : "CALL, BAND, MODE and QSO_DATE";
    for (const auto& [f, name, needed] :
         {std::tuple{call_, "CALL", true}, std::tuple{date_, "QSO_DATE", true},
          std::tuple{time_, "TIME_ON", pota}, std::tuple{band_, "BAND", true},
          std::tuple{mode_, "MODE", !pota}})
        if (needed)
            if (auto j = needs(f, name, all)) return *j;
    if (pota && value(values, mode_).empty() && value(values, submode_).empty())
        return refused("", "neither MODE nor SUBMODE: POTA needs one of them");
    const std::string_view call = value(values, call_);
    if (!isCall(call))
        return refused("CALL", "the call " + std::string(call) +
                                   " holds characters other than A-Z, 0-9 and /");
    const std::string_view date = value(values, date_);
    const std::optional<std::uint32_t> day = dayOf(date);
    if (!day) return refused("QSO_DATE", "\"" + std::string(date) + "\" is not a date YYYYMMDD");
    if (*day > today_)
        return refused("QSO_DATE", "the date " + std::string(date) + " is after today (UTC)");
    if (auto problem = parkProblem(values, *hunted_, false, parks_.hunted, field))
        return refused(field, *problem);
    asciiUpper(activator, parks_.activator);
    parks_.date = date;
    return {};
}

std::optional<std::string> ServiceRules::parkProblem(const RecordValues& values,
                                                     const ParkFields& fields, bool own,
                                                     ParkList& list, std::string& field) {
    const bool pota = service_ == Service::Pota;
    const char* signature = pota ? "POTA" : "WWFF";
    const bool bySig = equalIgnoringCase(value(values, fields.sig), signature);
    const std::string infoName = own ? "MY_SIG_INFO" : "SIG_INFO";
    const std::string refName = std::string(own ? "MY_" : "") + (pota ? "POTA_REF" : "WWFF_REF");
    // The list is read whole, not cut at the length other fields are read to.
    const auto whole = [&](FieldId id, const std::string& name,
                           std::string_view& out) -> std::optional<std::string> {
        const RecordValues::Place place = values.placeOf(id);
        if (place.tag >= 0 && place.to - place.from > static_cast<std::int64_t>(kLongestList)) {
            field = name;
            return "a list of parks longer than " + std::to_string(kLongestList) + " bytes";
        }
        out = trimmed(values.value(id, kLongestList));
        return std::nullopt;
    };
    std::string_view info, ref;
    if (bySig)
        if (auto problem = whole(fields.sigInfo, infoName, info)) return problem;
    if (auto problem = whole(fields.ref, refName, ref)) return problem;
    if (info.empty() && ref.empty()) return std::nullopt;

    const std::string_view used = info.empty() ? ref : info;
    field = info.empty() ? refName : infoName;
    listParts(used, list.parks);
    if (!info.empty()) list.fields.push_back(fields.sigInfo);
    // Both fields may hold the list; where they name other parks, which one POTA reads is
    // no more than a guess.
    if (!info.empty() && !ref.empty()) {
        std::vector<std::string_view>& other = otherParts_;
        listParts(ref, other);
        const bool same = std::equal(
            list.parks.begin(), list.parks.end(), other.begin(), other.end(),
            [](std::string_view a, std::string_view b) { return equalIgnoringCase(a, b); });
        if (!same) return infoName + " and " + refName + " name other parks";
        list.fields.push_back(fields.ref);
    } else if (info.empty()) {
        list.fields.push_back(fields.ref);
    }
    for (std::size_t k = 0; k < list.parks.size(); ++k) {
        const std::string_view park = list.parks[k];
        if (park.empty())
            return std::string("an empty park in the list \"") + std::string(used) + "\"";
        if (own && !(pota ? isPotaPark(park) : isWwffReference(park)))
            return (pota ? "the park " : "the reference ") + std::string(park) +
                   (pota ? " is not of the form XXXX-NNNNN[@LOC]"
                         : " is not of the form XXFF-NNNN");
        for (std::size_t j = 0; j < k; ++j)
            if (equalIgnoringCase(list.parks[j], park))
                return "the list names " + asciiUpper(park) + " twice";
    }
    field.clear();
    return std::nullopt;
}

}  // namespace splintra
