/*
 * Gathers the machine names for a command-line run from up to three sources, in order: names given
 * on the command line, the captions in a machine list file, and the machines under one domain of
 * an enum file. Each name is added only once, compared with DfxSameText, so the first spelling
 * keeps its place and later repeats are dropped. The first source that fails stops the gathering
 * and puts its message in error, while names gathered before it stay in machines.
 */
#include "CliMachinesDfx.h"

#include "discovery/EnumFileDfx.h"
#include "support/ListItemsDfx.h"
#include "support/StrUtilsDfx.h"
#include "support/WholeFileDfx.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

// Empty names are skipped. Each new name is checked against every name already kept, so n names
// cost up to n·(n−1)/2 comparisons.
void AddOnce(std::vector<std::string>& machines, const std::string& name) {
    if (!name.empty() && std::none_of(machines.begin(), machines.end(),
                                      [&](const std::string& m) { return DfxSameText(m, name); })) {
        machines.push_back(name);
    }
}

bool ReadListFile(const std::string& file, std::vector<std::string>& machines, std::string& error) {
    std::string bytes;
    if (!DfxReadWholeFile(file, bytes, error)) {
        return false;
    }
    std::vector<TListItem> items;
    try {
        // The int32 maximum as the limit lets a file of any item count load. Any exception the
        // loader throws becomes the error message instead of leaving this function.
        DfxLoadQueueData(bytes, std::numeric_limits<int32_t>::max(), items, false);
    } catch (const std::exception& e) {
        error = file + ": is no machine list file (" + e.what() + ")";
        return false;
    }
    for (const TListItem& item : items) {
        AddOnce(machines, item.Caption);
    }
    return true;
}

bool ReadDomain(const std::string& file, const std::string& domain,
                std::vector<std::string>& machines, std::string& error) {
    std::string bytes;
    if (!DfxReadEnumFile(file, bytes, error)) {
        return false;
    }
    bool inDomain = false;
    bool found = false;
    // Level 1 lines are domains, and each one decides whether the level 2 lines after it belong to
    // the chosen domain. A level 0 line ends any domain. found stays true once set, so a domain
    // listed twice gives the machines of both entries.
    std::string problem = DfxReadEnumText(bytes, [&](std::size_t level, std::string_view text) {
        if (level == 1) {
            inDomain = DfxSameText(text, domain);
            found = found || inDomain;
        } else if (level == 2 && inDomain) {
            AddOnce(machines, std::string(text));
        } else if (level < 1) {
            inDomain = false;
        }
    });
    if (!problem.empty()) {
        error = file + ": " + problem;
        return false;
    }
    // A domain line with no machines under it still succeeds, adding nothing.
    if (!found) {
        error = file + ": no domain or workgroup \"" + domain + "\"";
        return false;
    }
    return true;
}

} // namespace

bool DfxCliMachines(const TCliOptions& options, std::vector<std::string>& machines,
                    std::string& error) {
    for (const std::string& name : options.Machines) {
        AddOnce(machines, name);
    }
    if (!options.ListFile.empty() && !ReadListFile(options.ListFile, machines, error)) {
        return false;
    }
    // With no enum file given this returns true without reading one.
    return options.EnumFile.empty() ||
           ReadDomain(options.EnumFile, options.Domain, machines, error);
}
