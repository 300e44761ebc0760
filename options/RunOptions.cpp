/*
 * Checks the text of a run's option values and stores them in DivisionOptions. A problem function
 * answers nothing for a value it takes and a text, perhaps empty, for one it refuses. Its apply
 * partner then works on the same text, so the check has to come first. combinationProblem judges
 * options against one another, and refusedValueText words a refusal.
 */
#include "RunOptions.h"

#include "Grouping.h"
#include "Numbers.h"

namespace splintra {

namespace option_values {

std::optional<std::string> recordsProblem(const std::string& text) {
    if (parseInteger(text)) return std::nullopt;
    return std::string();
}

std::optional<std::string> sizeProblem(const std::string& text) {
    if (parseByteSize(text)) return std::nullopt;
    return std::string();
}

std::optional<std::string> groupKeyProblem(const std::string& text) {
    std::string problem = GroupKey::problem(text);
    if (problem.empty()) return std::nullopt;
    return problem;
}

std::optional<std::string> folderProblem(const std::string& text) {
    if (!text.empty()) return std::nullopt;
    return std::string();
}

void applyRecords(const std::string& text, DivisionOptions& options) {
    // The parse result is dereferenced unchecked: the text must have passed recordsProblem, or the
    // behaviour is undefined.
    options.limits.records = *parseInteger(text);
    // applySize raises the same flag, so it tells that a cap was given, not which.
    options.limitsGiven = true;
}

void applySize(const std::string& text, DivisionOptions& options) {
    options.limits.bytes = *parseByteSize(text);
    options.limitsGiven = true;
}

void applyGroupKey(const std::string& text, DivisionOptions& options) {
    options.groupBy = text;
}

void applyFolder(const std::string& text, DivisionOptions& options) {
    options.outputFolder = text;
}

void applyDryRun(const std::string& /*text*/, DivisionOptions& options) {
    options.dryRun = true;
}

void applyRepair(const std::string& /*text*/, DivisionOptions& options) {
    options.repair = true;
}

std::optional<std::string> serviceProblem(const std::string& text) {
    if (serviceNamed(text)) return std::nullopt;
    return "the services are " + serviceNamesText();
}

std::optional<std::string> sinceProblem(const std::string& text) {
    if (Since::parse(text)) return std::nullopt;
    return std::string("give YYYYMMDD or YYYY-MM-DD, with an optional HHMM");
}

void applyService(const std::string& text, DivisionOptions& options) {
    // Needs a text that serviceProblem takes, as the lookup is not tested again.
    options.service = *serviceNamed(text);
}

void applySince(const std::string& text, DivisionOptions& options) {
    options.since = Since::parse(text);
}

}  // namespace option_values

std::string combinationProblem(const std::function<bool(Option)>& given,
                               const std::function<std::string(Option)>& value) {
    if (!given(Option::Service)) return {};
    const std::optional<Service> service = serviceNamed(value(Option::Service));
    // An unknown name is no conflict here; serviceProblem is what refuses it.
    if (!service || *service == Service::None) return {};
    const std::string name = serviceRow(*service).name;
    if (given(Option::GroupBy))
        return "--for " + name + " divides the log its own way and takes no --by";
    // So "--for pota -n 50" is refused, while "--for eqsl -n 50" passes.
    if (serviceRow(*service).byPark && (given(Option::Records) || given(Option::MaxBytes)))
        return "--for " + name + " makes a file of each park's day and takes no -n or -C";
    return {};
}

std::string refusedValueText(const OptionRow& row, const std::string& text,
                             const std::string& problem) {
    // The row must have a refusedAs text, which the flag rows lack. An empty folder with an empty
    // problem gives just "no folder named".
    std::string words = std::string(row.refusedAs) + text;
    if (!problem.empty()) words += ": " + problem;
    return words;
}

}  // namespace splintra
