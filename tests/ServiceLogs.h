#pragma once

// Logs that the windows' tests divide for a service, and check against the tool's files.

#include <string>

namespace splintra::test {

/// A POTA log with activator n-fers, hunted n-fers, QSOs of no park and one POTA refuses, over
/// two days and two activators, for the windows' tests against the tool.
inline std::string potaLog() {
    const auto qso = [](const std::string& station, const std::string& call, const std::string& day,
                        const std::string& parks) {
        return "<STATION_CALLSIGN:" + std::to_string(station.size()) + ">" + station +
               " <CALL:" + std::to_string(call.size()) + ">" + call + " <QSO_DATE:8>" + day +
               " <TIME_ON:4>1200 <BAND:3>20m <MODE:3>SSB " + parks + "<EOR>\r\n";
    };
    return "POTA log<ADIF_VER:5>3.1.4<EOH>\r\n" +
           qso("W1AW/P", "K1ABC", "20240601", "<MY_SIG:4>POTA <MY_SIG_INFO:15>US-1234,US-5678 ") +
           qso("W1AW/P", "K2ABC", "20240601",
               "<MY_POTA_REF:7>US-1234 <SIG:4>POTA <SIG_INFO:16>US-0001, US-0002 ") +
           qso("W1AW/P", "K3ABC", "20240602", "<MY_POTA_REF:13>US-4239@US-MI ") +
           qso("W1AW/P", "K4ABC", "20240602", "") +
           qso("N0OP", "K5ABC", "20240602",
               "<MY_POTA_REF:7>US-1234 <POTA_REF:15>US-0003,US-0004 ") +
           qso("W1AW#", "K6ABC", "20240602", "<MY_POTA_REF:7>US-1234 ") +
           qso("W1AW/P", "K7ABC", "20240603", "<MY_POTA_REF:23>US-1234,US-5678,US-9999 ");
}

}  // namespace splintra::test
