/*
 * Turns one QSO into a copy for each pairing of its own parks with the parks it hunted, each with
 * a group name and the byte edits that leave one park where a list stood. The group name becomes
 * the file name in pathOf(), and dataEnded() takes the same name apart again, so the formats in
 * copiesOf() and dataEnded() must change together. copiesOf() also remembers the last activation,
 * so consecutive calls depend on each other.
 */
#include "ParkRule.h"

#include <algorithm>

#include "Ascii.h"
#include "LengthReading.h"
#include "Paths.h"
#include "RecordValues.h"
#include "Texts.h"

namespace splintra {

namespace {

constexpr std::string_view kExtension = ".adi";

}  // namespace

void ParkRule::copiesOf(const RecordValues& values, std::vector<Copy>& copies, std::size_t& count) {
    const ServiceRules::ParkQso& qso = rules_.parks();
    // With no hunted park there is still one copy for each own park; hunted.parks[h] is read below
    // only when the list has more than one.
    const std::size_t hunted = std::max<std::size_t>(1, qso.hunted.parks.size());
    // Most QSOs are of the same activation as the one before: the same names, in the same
    // copies.
    const bool sameNames = qso.activation == lastActivation_ && hunted == lastHunted_;
    lastActivation_ = qso.activation;
    lastHunted_ = hunted;
    std::string call;
    if (!sameNames) {
        call = qso.activator;
        std::replace(call.begin(), call.end(), '/', '-');
    }
    const bool pota = rules_.service() == Service::Pota;
    count = 0;
    for (const std::string_view own : qso.own.parks) {
        for (std::size_t h = 0; h < hunted; ++h) {
            // Entries are reused from call to call, and only the first `count` are valid. With
            // sameNames their group stays as the last call set it, so the caller must pass the
            // same vector with its groups intact.
            if (copies.size() <= count) copies.emplace_back();
            Copy& copy = copies[count++];
            if (!sameNames) {
                const std::string park = asciiUpper(own);
                const std::size_t at = park.find('@');
                // For POTA, AB1CD/P at us-1234@us-ca on 20240105 gives
                // AB1CD-P@US-1234-20240105-US-CA.
                if (pota) {
                    // A park with a location takes the location after the date.
                    copy.group = call + "@" + park.substr(0, at) + "-" + std::string(qso.date);
                    if (at != std::string::npos) copy.group += "-" + park.substr(at + 1);
                } else {
                    copy.group = call + " @ " + park + " " + std::string(qso.date);
                }
            }
            copy.edits.clear();
            if (qso.own.parks.size() > 1)
                for (const FieldId field : qso.own.fields) edit(values, field, own, copy.edits);
            if (qso.hunted.parks.size() > 1)
                for (const FieldId field : qso.hunted.fields)
                    edit(values, field, qso.hunted.parks[h], copy.edits);
            // The fields were visited in the order of their lists, which need not be the record's;
            // sorting puts the edits in offset order.
            std::sort(copy.edits.begin(), copy.edits.end(),
                      [](const Edit& a, const Edit& b) { return a.from < b.from; });
        }
    }
}

void ParkRule::edit(const RecordValues& values, FieldId field, std::string_view text,
                    std::vector<Edit>& edits) {
    const RecordValues::Place place = values.placeOf(field);
    const std::string_view tag = values.bytesAt(place.tag, place.from, tag_);
    const std::optional<StatedLength> stated = statedLength(tag);
    if (!stated) return;  // read as a field, so it has a length
    // Both ranges are offsets in the source. Cutting US-0001,US-0002 down to US-0001 changes the
    // length's digits from 15 to 7.
    edits.push_back({place.tag + static_cast<std::int64_t>(stated->digitsAt),
                     place.tag + static_cast<std::int64_t>(stated->digitsEnd),
                     std::to_string(text.size())});
    edits.push_back({place.from, place.to, std::string(text)});
}

std::string ParkRule::pathOf(const OutputStem& stem, const std::string& name,
                             std::int64_t /*number*/) const {
    return joinPath(outputFolder(stem), name + std::string(kExtension));
}

bool ParkRule::mayBeFileName(const std::string& name) {
    return name.find('@') != std::string::npos && name.size() > kExtension.size() &&
           equalIgnoringCase(std::string_view(name).substr(name.size() - kExtension.size()),
                             kExtension);
}

std::size_t ParkRule::nameRoom(const OutputStem& /*stem*/) const {
    return 255 - kExtension.size();
}

void ParkRule::dataEnded(const std::vector<GroupReport>& groups, RunHost& host) {
    const bool pota = rules_.service() == Service::Pota;
    for (const GroupReport& group : groups) {
        if (group.qsos >= kActivationQsos) continue;
        // The park and the day, back from the name copiesOf() gave: CALL@PARK-DAY[-LOCATION]
        // (a park holds one "-"), or CALL @ REFERENCE DAY.
        const std::string& name = group.name;
        std::string park, day;
        if (pota) {
            const std::size_t at = name.find('@');
            // The search starts at the "@", past any dash in the call. In
            // AB1CD-P@US-1234-20240105-US-CA the "@" is at 7 and dash becomes 15; the day takes
            // the next 8 characters and the location starts at 25, which is dash + 10.
            const std::size_t dash = name.find('-', name.find('-', at) + 1);
            park = name.substr(at + 1, dash - at - 1);
            day = name.substr(dash + 1, 8);
            if (name.size() > dash + 10) park += "@" + name.substr(dash + 10);
        } else {
            const std::size_t blank = name.rfind(' ');
            park = name.substr(name.find(" @ ") + 3, blank - name.find(" @ ") - 3);
            day = name.substr(blank + 1);
        }
        host.warned(shortActivationText(park, day, group.qsos));
    }
}

}  // namespace splintra
