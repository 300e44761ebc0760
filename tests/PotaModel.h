#pragma once

// A model of POTA's files, written from its rules: a log of activation QSOs chosen one choice at
// a time, and the files POTA takes from it. A QSO with parks of its own goes into the file of
// its activator, its park and its day once for each park it hunted (once when none), holding
// that park alone, and the hunted one alone, in the fields that held the lists; every other
// byte stays. A QSO with no park of its own goes into no file.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace splintra::model {

struct PotaLog {
    std::string written;  ///< the records, after the header
    /// Each file's name and its bytes after the header.
    std::map<std::string, std::string> files;
    std::int64_t noPark = 0;  ///< QSOs with no park of their own
};

/// A log of up to 12 QSOs; `choose(n)` picks one of n ways (0 to n - 1) at each step.
inline PotaLog potaLog(const std::function<int(int)>& choose) {
    const std::vector<std::string> parks = {"US-1234", "us-5678", "K-0001", "VE-12345@CA-ON",
                                            "US-4239@US-MI"};
    const std::vector<std::string> hunted = {"US-0001", "US-0002", "JA-10000"};
    const std::vector<std::string> stations = {"W1AW", "k9xy/p"};
    const std::vector<std::string> days = {"20240601", "20240602"};
    const auto field = [](const std::string& name, const std::string& value,
                          const std::string& type) {
        return "<" + name + ":" + std::to_string(value.size()) + type + ">" + value;
    };
    // A list as a logger may write it: commas, with blanks around them or not.
    const auto list = [&](const std::vector<std::string>& items) {
        std::string text;
        const std::string comma = choose(2) == 0 ? "," : " , ";
        for (std::size_t k = 0; k < items.size(); ++k) text += (k > 0 ? comma : "") + items[k];
        return text;
    };
    const auto pick = [&](const std::vector<std::string>& pool, int most) {
        std::vector<std::string> picked;
        const int count = choose(most + 1);
        std::vector<std::string> left = pool;
        for (int k = 0; k < count && !left.empty(); ++k) {
            const auto at = static_cast<std::size_t>(choose(static_cast<int>(left.size())));
            picked.push_back(left[at]);
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(at));
        }
        return picked;
    };
    const auto upper = [](std::string text) {
        for (char& c : text)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return text;
    };

    PotaLog log;
    const int qsos = 1 + choose(12);
    for (int q = 0; q < qsos; ++q) {
        const std::string station = stations[static_cast<std::size_t>(choose(2))];
        const std::string day = days[static_cast<std::size_t>(choose(2))];
        const std::vector<std::string> own = pick(parks, 3);
        const std::vector<std::string> heard = pick(hunted, 3);
        const bool bySig = choose(2) == 0;        // MY_SIG_INFO, else MY_POTA_REF
        const bool huntedBySig = choose(2) == 0;  // SIG_INFO, else POTA_REF
        const std::string type = choose(3) == 0 ? ":S" : "";
        const std::string end = choose(2) == 0 ? "<EOR>\r\n" : "<eor>\n";
        const std::string call = "K" + std::to_string(q) + "AB";
        // The QSO with `mine` and `theirs` in its list fields.
        const auto write = [&](const std::string& mine, const std::string& theirs) {
            std::string text = field("STATION_CALLSIGN", station, "") + " " +
                               field("CALL", call, "") + " " + field("QSO_DATE", day, "") + " " +
                               field("TIME_ON", "1200", "") + " " + field("BAND", "20m", "") + " " +
                               field("MODE", "CW", "") + " ";
            if (!own.empty())
                text += bySig ? field("MY_SIG", "POTA", "") + " " + field("my_sig_info", mine, type)
                              : field("MY_POTA_REF", mine, type);
            if (!heard.empty())
                text += " " + (huntedBySig
                                   ? field("SIG", "pota", "") + " " + field("SIG_INFO", theirs, "")
                                   : field("pota_ref", theirs, type));
            return text + end;
        };
        log.written += write(list(own), list(heard));
        if (own.empty()) {
            ++log.noPark;
            continue;
        }
        std::string activator = upper(station);
        for (char& c : activator)
            if (c == '/') c = '-';
        for (const std::string& park : own) {
            const std::string named = upper(park);
            const std::size_t at = named.find('@');
            std::string name = activator + "@" + named.substr(0, at) + "-" + day;
            if (at != std::string::npos) name += "-" + named.substr(at + 1);
            name += ".adi";
            // One park keeps its list as written; so does one hunted park.
            const std::string mine = own.size() == 1 ? list(own) : park;
            if (heard.size() <= 1) {
                log.files[name] += write(mine, list(heard));
            } else {
                for (const std::string& one : heard) log.files[name] += write(mine, one);
            }
        }
    }
    return log;
}

}  // namespace splintra::model
