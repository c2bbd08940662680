/*
 * Turns the command line into a TCliOptions with CLI11: one subcommand per action, all with the
 * same options, plus --from for copy and --yes for clear. The callback of the subcommand that was
 * given stores its action index, and a few checks after parsing finish the work. The caller goes
 * on only when -1 comes back; any other value is the exit code to end with.
 */
#include "CliOptionsDfx.h"

#include "engine/MachineActionDfx.h"
#include "engine/RunReportDfx.h"
#include "engine/SettingsNamesDfx.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace {

// Shown as the help footer; its values match the kExit constants, which are or-ed together.
const char* const kExitCodes = R"(
Exit codes, added together:
   0  nothing to do (no machine, or every machine already done)
   1  some machines done
   4  stopped by Ctrl+C (the files under way finish, the report is written)
   8  some machines failed
  16  fatal: bad arguments, an input file that cannot be read, no registry
      (or lab) on this computer, a report that cannot be written
)";

} // namespace

int DfxParseCliOptions(int argc, const char* const* argv, TCliOptions& options, std::ostream& out,
                       std::ostream& err) {
    CLI::App app{"Backs up, restores, copies or clears the Internet Explorer Favorites of the "
                 "users logged on at the machines of a Windows network.",
                 "quillmark-cli"};
    app.footer(kExitCodes);
    // Exactly one action must be named; with none, parsing fails and the result is kExitFatal.
    app.require_subcommand(1);
    struct Action {
        const char* name;
        int index;
        const char* help;
    } actions[] = {
        {"backup", DFX_ACTION_BACKUP, "back up each machine's Favorites into FOLDER\\MACHINE"},
        {"restore", DFX_ACTION_RESTORE, "restore each machine's Favorites from FOLDER\\MACHINE"},
        {"copy", DFX_ACTION_COPY, "copy the folder --from into each machine's Favorites"},
        {"clear", DFX_ACTION_CLEAR, "delete everything in each machine's Favorites (needs --yes)"},
    };
    // Shared by every subcommand, since only one of them is parsed; kept apart from options.Folder
    // so that an absent or empty --folder leaves that optional unset.
    std::string folder;
    for (const Action& a : actions) {
        CLI::App* sub = app.add_subcommand(a.name, a.help);
        // The index is captured by value because `a` changes with each loop pass, while `options`
        // outlives the parse and is captured by reference.
        sub->callback([&options, index = a.index] { options.ActionIndex = index; });
        sub->add_option("MACHINE", options.Machines, "machines to run on");
        sub->add_option("--list", options.ListFile,
                        "a machine list file (.dat) saved by the program")
            ->check(CLI::ExistingFile);
        auto* enumFile = sub->add_option("--enum", options.EnumFile,
                                         "an enum file; with --domain, that domain's machines")
                             ->check(CLI::ExistingFile);
        auto* domain = sub->add_option("--domain", options.Domain, "the domain in --enum");
        // Each of --enum and --domain needs the other, so the two come together or not at all.
        enumFile->needs(domain);
        domain->needs(enumFile);
        sub->add_option("--folder", folder,
                        "the backup folder (default: the program's stored default folder)");
        if (a.index == DFX_ACTION_COPY) {
            sub->add_option("--from", options.From, "the folder to copy from")->required();
        }
        sub->add_flag("--abort-on-failure", options.AbortOnFailure,
                      "stop a machine at its first failing file (and, with --jobs above 1, hand "
                      "out no further machine)");
        sub->add_option("--jobs", options.Jobs, "machines at once")
            ->check(CLI::Range(1, kMaxMachinesAtOnce));
        sub->add_option("--timeout", options.TimeoutSeconds,
                        "give up on a machine after S seconds (0: never)")
            ->check(CLI::Range(0, kMaxGiveUpSeconds));
        sub->add_flag("--dry-run", options.DryRun,
                      "tell what each machine would get; change nothing");
        sub->add_option("--report", options.Report, "write a report: .csv, .html or .json")
            ->check([](const std::string& name) -> std::string {
                TReportFormat format{};
                return DfxReportFormatFor(name, format) ? ""
                                                        : "a report ends in .csv, .html or .json";
            });
        if (a.index == DFX_ACTION_CLEAR) {
            sub->add_flag("--yes", options.Yes, "confirm that clear may delete");
        }
        sub->add_option("--resume", options.Resume,
                        "an earlier report (.csv or .json): its machines done are left out")
            ->check(CLI::ExistingFile);
        auto* retry =
            sub->add_option("--retry", options.Retries, "retry a failed machine N times (0)")
                ->check(CLI::Range(0, 100));
        // A wait is only taken between retry rounds, so --wait is refused without --retry.
        sub->add_option("--wait", options.WaitSeconds, "seconds between retries (0)")
            ->check(CLI::Range(0, 3600))
            ->needs(retry);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        app.exit(e, out, err);
        return kExitNothing;
    } catch (const CLI::ParseError& e) {
        app.exit(e, out, err);
        return kExitFatal;
    }
    if (!folder.empty()) {
        options.Folder = folder;
    }
    // A dry run may go without --yes because it deletes nothing.
    if (options.ActionIndex == DFX_ACTION_CLEAR && !options.Yes && !options.DryRun) {
        err << "clear deletes every file in the Favorites of each machine: add --yes to confirm "
               "(or --dry-run to see what it would delete)\n";
        return kExitFatal;
    }
    return -1;
}
