#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ascii.h"
#include "RecordValues.h"
#include "Service.h"
#include "Since.h"
#include "WatchedFields.h"

namespace splintra {

/// The QSOs a POTA or WWFF activation needs in one UTC day.
inline constexpr std::int64_t kActivationQsos = 10;
/// A park's day with fewer QSOs than that: "US-1234 on 2024-06-02: 3 QSOs; an activation needs
/// 10". `day` is YYYYMMDD.
std::string shortActivationText(std::string_view park, std::string_view day, std::int64_t qsos);

/// How a service, and a --since, judge each QSO of a log, from the fields they watch.
class ServiceRules {
  public:
    /// Watches in `watched` the fields the judgement reads. `today` (YYYYMMDD): a QSO after it
    /// is refused.
    ServiceRules(Service service, std::optional<Since> since, WatchedFields& watched,
                 std::uint32_t today);

    enum class Verdict : std::uint8_t {
        Keep,
        BeforeSince,  ///< before --since: in no file
        NoPark,       ///< POTA, WWFF: no park of its own, so no activation QSO: in no file
        Refused,      ///< the service refuses it, or --since cannot place it: set aside
    };
    /// The judgement of a QSO; with Refused, why, and the field at fault ("" for none).
    struct Judgement {
        Verdict verdict = Verdict::Keep;
        std::string field, reason;
    };

    /// A kept QSO's parks, for a service whose files are a park's day.
    struct ParkList {
        std::vector<std::string_view> parks;  ///< as written, without blanks around them
        std::vector<FieldId> fields;          ///< the fields that hold the list
    };
    struct ParkQso {
        std::string activator;  ///< in capitals
        std::string_view date;  ///< QSO_DATE
        ParkList own, hunted;   ///< no hunted parks: the QSO is no park to park one
        /// Changes whenever the activator, the date or the own parks may differ from the QSO
        /// judged before.
        std::uint64_t activation = 0;
    };

    /// Judges the record that has just ended; with Keep and a service by park, parks() then
    /// holds its parks, valid until the next call.
    Judgement judge(const RecordValues& values);
    const ParkQso& parks() const { return parks_; }

    Service service() const { return service_; }
    bool byPark() const { return serviceRow(service_).byPark; }

  private:
    struct ParkFields {
        FieldId sig, sigInfo, ref;  // MY_SIG, MY_SIG_INFO, MY_POTA_REF (or SIG, ...)
    };
    // The lists a QSO's park fields hold: `info` only where its SIG names the service.
    struct ListTexts {
        std::string_view info, ref;
    };
    std::optional<std::string> listTexts(const RecordValues& values, const ParkFields& fields,
                                         bool own, ListTexts& texts, std::string& field) const;
    std::optional<std::string> parkProblem(ListTexts texts, const ParkFields& fields, bool own,
                                           ParkList& list, std::string& field);
    // What the activator, the date and the own parks make of a QSO, judged anew only where
    // their bytes differ from those of the QSO before: most QSOs are of the same activation.
    // The parts compared: STATION_CALLSIGN, OPERATOR and QSO_DATE, then each own park field
    // and whether it is longer than a list is read.
    static constexpr std::size_t kActivationParts = 9;
    struct Activation {
        std::array<std::string, kActivationParts> parts;
        std::optional<Judgement> ownRefused, activatorRefused, dateRefused;
        std::string activator;  // in capitals
        std::string lists;      // the own lists' bytes, which `own` points into
        ParkList own;
    };
    const Activation& activationOf(const RecordValues& values);
    void judgeActivation(const RecordValues& values, Activation& a);
    std::string_view value(const RecordValues& values, std::optional<FieldId> field) const {
        return field ? withoutBlanks(values.value(*field)) : std::string_view();
    }

    Service service_;
    std::optional<Since> since_;
    std::uint32_t today_;
    std::optional<FieldId> call_, date_, time_, band_, freq_, mode_, submode_, station_, operator_,
        propMode_, satName_;
    std::optional<ParkFields> own_, hunted_;
    ParkQso parks_;
    std::vector<std::string_view> otherParts_;
    Activation activation_;
    std::uint64_t copiedActivation_ = 0;  // the activation parks_ holds
};

}  // namespace splintra
