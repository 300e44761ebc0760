/*
 * Judges whether a record goes into the files of the chosen service. The constructor watches the
 * fields that the service and the since bound need; judge reads them, testing the bound first,
 * then the rules of LoTW or of the park services. For parks, the station's own side (parks,
 * activator, date) is judged in activation_ and reused while its fields stay the same from record
 * to record. An accepted park QSO leaves its parks, activator and date in parks_, which is
 * complete only after such an acceptance.
 */
#include "ServiceRules.h"

#include <algorithm>
#include <array>

#include "Ascii.h"
#include "Parks.h"

namespace splintra {

namespace {

// A list of parks is read whole up to this length; a longer field is refused.
constexpr std::size_t kLongestList = 4096;

const char* infoName(bool own) {
    return own ? "MY_SIG_INFO" : "SIG_INFO";
}
const char* refName(bool own, bool pota) {
    if (own) return pota ? "MY_POTA_REF" : "MY_WWFF_REF";
    return pota ? "POTA_REF" : "WWFF_REF";
}

ServiceRules::Judgement refused(std::string field, std::string reason) {
    return {ServiceRules::Verdict::Refused, std::move(field), std::move(reason)};
}

}  // namespace

// The day must be YYYYMMDD, as it is cut by position: "20240615" with 7 QSOs at K-1234 begins
// "K-1234 on 2024-06-15: 7 QSOs".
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
    // The bound needs date and time even for a service that has no rules of its own here.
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
        // The station's own park fields and, below, those of the other station. Both sets exist
        // for park services alone, so judge dereferences them after its byPark test.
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

ServiceRules::Judgement ServiceRules::judge(const RecordValues& values) {
    if (since_) {
        // The bound comes before the service's rules: an older QSO is left out without a refusal,
        // even when it would break one of them.
        switch (since_->placeOf(value(values, date_), value(values, time_))) {
            case Since::Place::Before:
                return {Verdict::BeforeSince, "", ""};
            case Since::Place::FromIt:
                break;
            case Since::Place::Unknown:
                // A missing or unreadable date takes the blame; with a readable date it falls on
                // the time.
                return value(values, date_).empty() || !dayOf(value(values, date_))
                           ? refused("QSO_DATE",
                                     "no date YYYYMMDD to hold against --since " + since_->text())
                           : refused("TIME_ON",
                                     "no time HHMM to hold against --since " + since_->text());
        }
    }
    const std::string_view caption = serviceRow(service_).caption;
    // Nothing when the field has a value, else a refusal such as "no CALL: POTA needs CALL,
    // QSO_DATE, TIME_ON and BAND".
    const auto needs = [&](std::optional<FieldId> field, const char* name,
                           const char* all) -> std::optional<Judgement> {
        if (!value(values, field).empty()) return std::nullopt;
        return refused("",
                       "no " + std::string(name) + ": " + std::string(caption) + " needs " + all);
    };
    if (service_ == Service::Lotw) {
        constexpr const char* all = "CALL, QSO_DATE, TIME_ON, MODE, and BAND or FREQ";
        // The order decides what is told: with several fields missing, the first in this list is
        // named.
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
    const Activation& activation = activationOf(values);
    // Tested before the empty list below: a list refused for its length leaves no parks either,
    // and would pass for a QSO without a park.
    if (activation.ownRefused) return *activation.ownRefused;
    if (activation.own.parks.empty()) return {Verdict::NoPark, "", ""};
    // Comes after the park test, so a QSO outside an activation is not refused for lacking an
    // activator.
    if (activation.activatorRefused) return *activation.activatorRefused;
    const bool pota = service_ == Service::Pota;
    const std::string_view call = value(values, call_), date = value(values, date_);
    const bool noMode = value(values, mode_).empty();
    // One test for the usual complete record; the loop that finds the missing name runs when it
    // fails. POTA needs the time here and leaves the mode to the next test, WWFF the reverse.
    if (call.empty() || date.empty() || value(values, band_).empty() ||
        (pota ? value(values, time_).empty() : noMode)) {
        const char* all =
            pota ? "CALL, QSO_DATE, TIME_ON and BAND" : "CALL, BAND, MODE and QSO_DATE";
        for (const auto& [f, name, needed] :
             {std::tuple{call_, "CALL", true}, std::tuple{date_, "QSO_DATE", true},
              std::tuple{time_, "TIME_ON", pota}, std::tuple{band_, "BAND", true},
              std::tuple{mode_, "MODE", !pota}})
            if (needed)
                if (auto j = needs(f, name, all)) return *j;
    }
    if (pota && noMode && value(values, submode_).empty())
        return refused("", "neither MODE nor SUBMODE: POTA needs one of them");
    if (!isCall(call))
        return refused("CALL", "the call " + std::string(call) +
                                   " holds characters other than A-Z, 0-9 and /");
    if (activation.dateRefused) return *activation.dateRefused;
    std::string field;
    ListTexts hunted;
    // The other station's parks may be missing altogether, but a list that is given must hold
    // together.
    if (auto problem = listTexts(values, *hunted_, false, hunted, field))
        return refused(field, *problem);
    if (auto problem = parkProblem(hunted, *hunted_, false, parks_.hunted, field))
        return refused(field, *problem);
    // Compared with the last activation copied, not the last judged: if the first QSO of a new
    // activation is refused above, the next accepted one still brings the copy up to date. QSOs
    // that follow in the same activation skip it.
    if (copiedActivation_ != parks_.activation) {
        parks_.own = activation.own;
        parks_.activator = activation.activator;
        copiedActivation_ = parks_.activation;
    }
    parks_.date = date;
    return {};
}

const ServiceRules::Activation& ServiceRules::activationOf(const RecordValues& values) {
    // The loops below fill nine parts, three plain values and two for each of three park fields,
    // so kActivationParts must leave room for nine.
    std::array<std::string_view, kActivationParts> parts;
    std::size_t k = 0;
    // Compared as written: blanks around a value that differ only cost a judgement again.
    for (const std::optional<FieldId>& field : {station_, operator_, date_})
        parts[k++] = field ? values.value(*field) : std::string_view();
    for (const FieldId field : {own_->sig, own_->sigInfo, own_->ref}) {
        parts[k++] = values.value(field, kLongestList);
        // A list longer than that is refused, whatever its first bytes.
        const RecordValues::Place place = values.placeOf(field);
        // Two lists alike in their first 4096 bytes, one ending there and one going on to 5000,
        // must not compare equal, or the longer would inherit the shorter one's judgement.
        parts[k++] = place.to - place.from > static_cast<std::int64_t>(kLongestList) ? "long" : "";
    }
    if (!std::equal(parts.begin(), parts.end(), activation_.parts.begin())) {
        std::copy(parts.begin(), parts.end(), activation_.parts.begin());
        judgeActivation(values, activation_);
        // The new number tells judge that its copy of the activation is out of date.
        ++parks_.activation;
    }
    return activation_;
}

// The three refusals are kept apart because judge looks at them at different points, with other
// tests between.
void ServiceRules::judgeActivation(const RecordValues& values, Activation& a) {
    a.ownRefused.reset();
    a.activatorRefused.reset();
    a.dateRefused.reset();
    // Emptied before the first return, so that a refusal does not leave the parks of the previous
    // activation behind.
    a.own.parks.clear();
    a.own.fields.clear();
    std::string field;
    ListTexts texts;
    if (auto problem = listTexts(values, *own_, true, texts, field)) {
        a.ownRefused = refused(field, *problem);
        return;
    }
    // The lists are kept, for the QSOs after that share them.
    a.lists.assign(texts.info).append(texts.ref);
    const std::string_view lists = a.lists;
    // The park views must point into a.lists, not into this record. Two fields of "K-1234" are
    // stored as "K-1234K-1234" and split again at 6, so no separator is needed.
    texts = {lists.substr(0, texts.info.size()), lists.substr(texts.info.size())};
    if (auto problem = parkProblem(texts, *own_, true, a.own, field)) {
        a.ownRefused = refused(field, *problem);
        return;
    }

    // OPERATOR stands in for an empty STATION_CALLSIGN, not for one with wrong characters, which
    // is refused.
    std::string_view activator = value(values, station_);
    const char* activatorField = "STATION_CALLSIGN";
    if (activator.empty()) {
        activator = value(values, operator_);
        activatorField = "OPERATOR";
    }
    if (activator.empty()) {
        a.activatorRefused =
            refused("", "no activator call: " + std::string(serviceRow(service_).caption) +
                            " needs STATION_CALLSIGN or OPERATOR");
    } else if (!isCall(activator)) {
        a.activatorRefused =
            refused(activatorField, "the call " + std::string(activator) +
                                        " holds characters other than A-Z, 0-9 and /");
    } else {
        // In capitals, so that "w1aw" and "W1AW" are one activator. A refused call leaves the old
        // text here, which judge does not reach.
        asciiUpper(activator, a.activator);
    }

    // An empty date is refused as missing, before this counts.
    const std::string_view date = value(values, date_);
    // A QSO dated today passes; a later day is refused.
    const std::optional<std::uint32_t> day = dayOf(date);
    if (!day) {
        a.dateRefused = refused("QSO_DATE", "\"" + std::string(date) + "\" is not a date YYYYMMDD");
    } else if (*day > today_) {
        a.dateRefused =
            refused("QSO_DATE", "the date " + std::string(date) + " is after today (UTC)");
    }
}

// Gets the texts of the info and reference fields without the blanks around them. The answer is
// the problem, with `field` naming where it lies, or nothing, with `field` untouched.
std::optional<std::string> ServiceRules::listTexts(const RecordValues& values,
                                                   const ParkFields& fields, bool own,
                                                   ListTexts& texts, std::string& field) const {
    const bool pota = service_ == Service::Pota;
    texts = {};
    // The list is read whole, not cut at the length other fields are read to.
    const auto whole = [&](FieldId id, const char* name,
                           std::string_view& out) -> std::optional<std::string> {
        const RecordValues::Place place = values.placeOf(id);
        // A field the record lacks has a negative tag and is not measured. A list of 4096 bytes is
        // still read, one of 4097 is refused.
        if (place.tag >= 0 && place.to - place.from > static_cast<std::int64_t>(kLongestList)) {
            field = name;
            return "a list of parks longer than " + std::to_string(kLongestList) + " bytes";
        }
        out = withoutBlanks(values.value(id, kLongestList));
        return std::nullopt;
    };
    // The info field counts when the sig field names this service. In a POTA run a SIG of "WWFF"
    // leaves the info text empty, and the reference field is read all the same.
    if (equalIgnoringCase(value(values, fields.sig), pota ? "POTA" : "WWFF"))
        if (auto problem = whole(fields.sigInfo, infoName(own), texts.info)) return problem;
    return whole(fields.ref, refName(own, pota), texts.ref);
}

std::optional<std::string> ServiceRules::parkProblem(ListTexts texts, const ParkFields& fields,
                                                     bool own, ParkList& list, std::string& field) {
    // Emptied before the early return, so a record without a list keeps no parks from the one
    // before.
    list.parks.clear();
    list.fields.clear();
    const auto [info, ref] = texts;
    if (info.empty() && ref.empty()) return std::nullopt;

    const bool pota = service_ == Service::Pota;
    const std::string infoField = infoName(own), refField = refName(own, pota);
    const std::string_view used = info.empty() ? ref : info;
    // Set ahead for the refusals below, and cleared at the end when there is none.
    field = info.empty() ? refField : infoField;
    listParts(used, list.parks);
    if (!info.empty()) list.fields.push_back(fields.sigInfo);
    // Both fields may hold the list; where they name other parks, which one POTA reads is
    // no more than a guess.
    if (!info.empty() && !ref.empty()) {
        std::vector<std::string_view>& other = otherParts_;
        listParts(ref, other);
        // Blanks and letter case do not matter, number and order do: "K-0001,K-0002" matches
        // "k-0001, k-0002" but not "K-0002,K-0001".
        const bool same = std::equal(
            list.parks.begin(), list.parks.end(), other.begin(), other.end(),
            [](std::string_view a, std::string_view b) { return equalIgnoringCase(a, b); });
        if (!same) return infoField + " and " + refField + " name other parks";
        list.fields.push_back(fields.ref);
    } else if (info.empty()) {
        list.fields.push_back(fields.ref);
    }
    for (std::size_t k = 0; k < list.parks.size(); ++k) {
        const std::string_view park = list.parks[k];
        if (park.empty())
            return std::string("an empty park in the list \"") + std::string(used) + "\"";
        // The form is tested for the station's own parks; the other station's are taken as
        // written.
        if (own && !(pota ? isPotaPark(park) : isWwffReference(park)))
            return (pota ? "the park " : "the reference ") + std::string(park) +
                   (pota ? " is not of the form XXXX-NNNNN[@LOC]"
                         : " is not of the form XXFF-NNNN");
        // "K-0001,k-0001" is caught at the second part. The whole text counts, location included,
        // so "K-0001@US-CA" and "K-0001@US-NV" are two parks.
        for (std::size_t j = 0; j < k; ++j)
            if (equalIgnoringCase(list.parks[j], park))
                return "the list names " + asciiUpper(park) + " twice";
    }
    field.clear();
    return std::nullopt;
}

}  // namespace splintra
