// Writes a realistic, deterministic ADIF log of QSO records with a dozen fields each.
// Usage: splintra-genlog RECORDS OUTPUT [LAYOUT]
//   LAYOUT: "lines" (one record per line, CR LF; the default), "one-line" (every record on one
//   line), "fields" (one field per line, LF) or "pota" (lines of activations: every QSO from a
//   park of its own, 20% of them n-fers from two or three parks, 5% hunted n-fers).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::uint64_t state = 0x5EEDF00DCAFEBEEFULL;
std::uint32_t next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state >> 33);
}

const char* fieldEnd = " ";

std::string field(const char* name, const std::string& value) {
    return std::string("<") + name + ":" + std::to_string(value.size()) + ">" + value + fieldEnd;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string layout = argc == 4 ? argv[3] : "lines";
    if ((argc != 3 && argc != 4) ||
        (layout != "lines" && layout != "one-line" && layout != "fields" && layout != "pota")) {
        std::fprintf(stderr, "usage: %s RECORDS OUTPUT [lines|one-line|fields|pota]\n", argv[0]);
        return 2;
    }
    const bool pota = layout == "pota";
    const char* recordEnd = layout == "lines" || pota ? "<EOR>\r\n"
                            : layout == "fields"      ? "<EOR>\n"
                                                      : "<EOR>";
    if (layout == "fields") fieldEnd = "\n";
    const long records = std::atol(argv[1]);
    FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) return 1;
    std::fputs(
        "ADIF export from a generated test log\r\n<ADIF_VER:5>3.1.4\r\n<PROGRAMID:8>GENLOG01\r\n"
        "<CREATED_TIMESTAMP:15>20261215 120000\r\n<EOH>\r\n",
        out);
    static const char* bands[] = {"160m", "80m", "40m", "30m", "20m",
                                  "17m",  "15m", "12m", "10m", "6m"};
    static const char* freqs[] = {"1.840",  "3.573",  "7.074",  "10.136", "14.074",
                                  "18.100", "21.074", "24.915", "28.074", "50.313"};
    static const char* modes[] = {"FT8", "CW", "SSB", "FT4", "RTTY"};
    static const char* prefixes[] = {"DL", "G", "K",  "JA", "VK", "EA",
                                     "F",  "I", "OH", "SP", "UA", "W"};
    std::string line, parks;
    unsigned day = 0, activationLeft = 0;
    for (long i = 0; i < records; ++i) {
        const unsigned band = next() % 10, mode = next() % 5;
        std::string call = prefixes[next() % 12] + std::to_string(next() % 10);
        for (int k = 0; k < 3; ++k) call += static_cast<char>('A' + next() % 26);
        char date[16], time[16], grid[8];
        std::snprintf(date, sizeof date, "2026%02u%02u", 1 + next() % 12, 1 + next() % 28);
        std::snprintf(time, sizeof time, "%02u%02u%02u", next() % 24, next() % 60, next() % 60);
        std::snprintf(grid, sizeof grid, "%c%c%u%u", 'A' + next() % 18, 'A' + next() % 18,
                      next() % 10, next() % 10);
        const std::string power = std::to_string(5 + next() % 96);
        if (pota) {
            // An activator's log in time order: activations of 200 to 600 QSOs, one to three a
            // day, each from one of 40 parks or, one in five, from two or three at once.
            if (activationLeft == 0) {
                activationLeft = 200 + next() % 401;
                if (next() % 2 == 0) ++day;
                parks = "US-" + std::to_string(1000 + next() % 40);
                if (next() % 5 == 0)
                    for (unsigned k = 0, more = 1 + next() % 2; k < more; ++k)
                        parks += ",US-" + std::to_string(1040 + 20 * k + next() % 20);
            }
            --activationLeft;
            const unsigned year = 2020 + day / 336, month = 1 + day % 336 / 28, dom = 1 + day % 28;
            std::snprintf(date, sizeof date, "%04u%02u%02u", year, month, dom);
        }
        line.clear();
        line += field("CALL", call);
        line += field("QSO_DATE", date);
        line += field("TIME_ON", time);
        line += field("BAND", bands[band]);
        if (!pota) line += field("FREQ", freqs[band]);
        line += field("MODE", modes[mode]);
        line += field("RST_SENT", mode == 1 || mode == 4 ? "599" : "-10");
        line += field("RST_RCVD", mode == 1 || mode == 4 ? "579" : "-14");
        if (pota) {
            line += field("STATION_CALLSIGN", "W1AW/P");
            line += field("MY_SIG", "POTA");
            line += field("MY_SIG_INFO", parks);
            // Some are park to park, with two parks heard at once.
            if (next() % 20 == 0) {
                line += field("SIG", "POTA");
                line += field("SIG_INFO", "US-" + std::to_string(2000 + next() % 500) + ",US-" +
                                              std::to_string(2500 + next() % 500));
            }
        } else {
            line += field("GRIDSQUARE", grid);
            line += field("STATION_CALLSIGN", "DL1ABC");
            line += field("MY_GRIDSQUARE", "JO62QM");
            line += field("TX_PWR", power);
            line += field("COMMENT", "tnx fer QSO 73");
        }
        line += recordEnd;
        std::fwrite(line.data(), 1, line.size(), out);
    }
    if (layout == "one-line") std::fputs("\r\n", out);
    return std::fclose(out) == 0 ? 0 : 1;
}
