/*
 * Drives the command-line front end in-process against a lab of simulated machines, and checks
 * exit codes, standard output, progress on standard error and the reports it writes. Cli first
 * hands the arguments to DfxParseCliOptions; a non-negative result ends the call, and only
 * otherwise does it run DfxCliRun with temporary files that Drain reads back. The fixture builds
 * the lab in SetUp, but each test calls lab.Write itself, so a test can add machines before the
 * lab is written, as the Ctrl-C test does. Exit codes combine as bits: a run where PC1 is done and
 * NOBODY fails returns 1 | 8 = 9.
 */
#include "cli/CliOptionsDfx.h"
#include "cli/CliRunDfx.h"

#include "support/LabBuilder.h"

#include "support/ListItemsDfx.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using testsupport::LabBuilder;
using testsupport::ReadFile;
using testsupport::ReadTree;

namespace {

const std::string kJoe = "S-1-5-21-1844237615-1256008271-3217446829-1107";
const std::string kFavorites = "C:\\Documents and Settings\\joe\\Favorites";

struct Result {
    int code;
    std::string out;
    std::string err;
};

// Rewinds first because DfxCliRun leaves the file position at the end of what it wrote. Reads
// 4096-byte blocks until fread returns 0, then closes the file, so each FILE can be drained only
// once.
std::string Drain(std::FILE* file) {
    std::rewind(file);
    std::string text;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, file)) {
        text.append(buf, n);
    }
    std::fclose(file);
    return text;
}

// quillmark-cli with these arguments, run in this process.
Result Cli(std::vector<std::string> args) {
    // The program name goes in front so the parser sees a conventional argv, with the real
    // arguments starting at index 1.
    args.insert(args.begin(), "quillmark-cli");
    std::vector<const char*> argv;
    for (const std::string& a : args) {
        argv.push_back(a.c_str());
    }
    TCliOptions options;
    std::ostringstream out;
    std::ostringstream err;
    // A result of 0 or more is taken as the final exit code, as for --help or a refused option. A
    // negative result means the options are complete and the run goes ahead.
    const int parsed =
        DfxParseCliOptions(static_cast<int>(argv.size()), argv.data(), options, out, err);
    if (parsed >= 0) {
        return {parsed, out.str(), err.str()};
    }
    std::FILE* o = std::tmpfile();
    std::FILE* e = std::tmpfile();
    const int code = DfxCliRun(options, o, e);
    return {code, Drain(o), Drain(e)};
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        lab.Local("ADMINPC", "NORTHWIND");
        lab.BrowseDomain("Microsoft Windows Network", "NORTHWIND");
        lab.Machine("ADMINPC"); // this computer, with a registry of its own
        Joe("PC1");
        Joe("PC2");
        // NOBODY has the user, but as the tests show, backing it up fails with "no user is logged
        // on".
        lab.Machine("NOBODY").User("NORTHWIND\\joe", kJoe, false).LoggedOn("NORTHWIND\\joe");
    }
    // Gives a machine the domain user, logged on, and two favorites, one of them in a subfolder,
    // which is why a finished backup reports "2 files". Returns the machine so callers can chain
    // more files onto it.
    testsupport::LabMachine& Joe(const std::string& name) {
        return lab.Machine(name)
            .InDomain("NORTHWIND")
            .User("NORTHWIND\\joe", kJoe)
            .LoggedOn("NORTHWIND\\joe")
            .File(kFavorites + "\\News.url", "news")
            .File(kFavorites + "\\Links\\Portal.url", "portal");
    }
    std::string Backups() const { return lab.Scratch() + "/Backups"; }
    LabBuilder lab;
};

} // namespace

TEST_F(CommandLine, ExitCodesTellWhatHappened) {
    lab.Write();
    const std::string list = lab.Scratch() + "/empty.dat";
    // A queue list holding no machines: backing it up runs nothing and exits 0.
    testsupport::WriteFile(list, DfxSaveQueueData({}, 1));
    const std::string notAList = lab.Scratch() + "/notes.dat";
    testsupport::WriteFile(notAList, "just some notes");
    struct Case {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"backup", "PC1", "PC2", "--folder", Backups()}, 1},
        {{"backup", "PC1", "NOBODY", "--folder", Backups()}, 1 | 8},
        {{"backup", "NOBODY", "--folder", Backups()}, 8},
        {{"backup", "--list", list, "--folder", Backups()}, 0},
        {{"backup", "--list", notAList, "--folder", Backups()}, 16},
        {{"backup", "--list", lab.Scratch() + "/missing.dat", "--folder", Backups()}, 16},
        {{"backup", "PC1"}, 16}, // no folder given and none stored
        {{"backup", "PC1", "--folder", Backups(), "--jobs", "0"}, 16},
        {{"copy", "PC1"}, 16}, // no --from
        {{"backup", "PC1", "--bogus"}, 16},
        {{"frobnicate", "PC1"}, 16},
        {{"clear", "PC1"}, 16}, // not without --yes
        {{"backup", "PC1", "--folder", Backups(), "--report", lab.Scratch() + "/r.txt"}, 16},
        {{"--help"}, 0},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) {
            line += a + " ";
        }
        SCOPED_TRACE(line);
        // The SCOPED_TRACE above puts the whole command line into any failure message, so a wrong
        // code names its case.
        EXPECT_EQ(c.code, Cli(c.args).code);
    }
    // The "clear" case, refused without --yes, must have left the favorites on PC1 in place.
    EXPECT_TRUE(testsupport::Exists(lab.Machine("PC1").HostPath(kFavorites))) << "not cleared";
    EXPECT_NE(std::string::npos, Cli({"--help"}).out.find("16  fatal"));
    // Points the lab variable at a folder that does not exist for the rest of the test; a run then
    // ends with the fatal code 16.
    testsupport::ScopedEnv noLab("QUILLMARK_LAB", lab.Scratch() + "/no-lab-here");
    EXPECT_EQ(16, Cli({"backup", "PC1", "--folder", Backups()}).code);
}

TEST_F(CommandLine, OutcomesGoToStandardOutputAndTheReportTellsEachMachine) {
    lab.Write();
    const std::string report = lab.Scratch() + "/run.json";
    Result r = Cli({"backup", "PC1", "NOBODY", "PC2", "--folder", Backups(), "--jobs", "2",
                    "--report", report});
    // PC1 and PC2 are done and NOBODY failed, giving 1 | 8.
    EXPECT_EQ(9, r.code);
    // Standard output has one tab-separated line per machine; here the reason field is empty
    // between "Done" and the file count.
    EXPECT_NE(std::string::npos, r.out.find("PC1\tDone\t\t2 files")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("NOBODY\tError\tno user is logged on")) << r.out;
    // Progress counts go to standard error and end at three of three machines.
    EXPECT_NE(std::string::npos, r.err.find("[3/3]")) << r.err;
    EXPECT_EQ("news", ReadTree(Backups() + "/PC2")["News.url"]);
    // Read back by real parsers.
    for (const char* ext : {"csv", "json", "html"}) {
        SCOPED_TRACE(ext);
        const std::string file = lab.Scratch() + "/run." + ext;
        Cli({"backup", "PC1", "NOBODY", "PC2", "--folder", Backups(), "--report", file});
        const std::string script = lab.Scratch() + "/read.py";
        // The script turns each report format into the same rows, the first four columns joined by
        // "|", so one expected text checks all three formats. Each format is written by its own
        // run to run.<ext>.
        testsupport::WriteFile(script, R"(import csv, json, sys
from html.parser import HTMLParser
path = sys.argv[1]
if path.endswith(".csv"):
    rows = list(csv.reader(open(path, newline="", encoding="utf-8")))
elif path.endswith(".json"):
    rows = [["Machine", "Action", "Outcome", "Reason"]] + [
        [m["machine"], m["action"], m["outcome"], m["reason"]] for m in json.load(open(path))["machines"]]
else:
    class Table(HTMLParser):
        rows, cell = [], None
        def handle_starttag(self, tag, attrs):
            if tag == "tr": self.rows.append([])
            if tag in ("td", "th"): self.cell = ""
        def handle_endtag(self, tag):
            if tag in ("td", "th"): self.rows[-1].append(self.cell); self.cell = None
        def handle_data(self, data):
            if self.cell is not None: self.cell += data
    t = Table(); t.feed(open(path, encoding="utf-8").read()); rows = t.rows
for row in rows:
    print("|".join(row[:4]))
)");
        const std::string output = lab.Scratch() + "/read.txt";
        // QUILLMARK_PYTHON is a build-time macro naming the interpreter. Paths are single-quoted
        // for the shell, which holds as long as the scratch path contains no quote.
        ASSERT_EQ(0, std::system((std::string(QUILLMARK_PYTHON) + " '" + script + "' '" + file +
                                  "' > '" + output + "'")
                                     .c_str()));
        EXPECT_EQ("Machine|Action|Outcome|Reason\n"
                  "PC1|Backup|Done|\n"
                  "NOBODY|Backup|Error|no user is logged on\n"
                  "PC2|Backup|Done|\n",
                  ReadFile(output));
    }
}

TEST_F(CommandLine, ResumeRunsOnlyTheMachinesNotDone) {
    lab.Write();
    const std::string report = lab.Scratch() + "/first.csv";
    // Records PC1 as done and NOBODY as failed in the CSV report that the later runs resume from.
    EXPECT_EQ(9, Cli({"backup", "PC1", "NOBODY", "--folder", Backups(), "--report", report}).code);
    EXPECT_EQ(8, Cli({"backup", "PC1", "NOBODY", "--folder", Backups(), "--resume", report}).code)
        << "PC1 is done already";
    // Every machine named is done already, so nothing runs and the code is 0.
    EXPECT_EQ(0, Cli({"backup", "PC1", "--folder", Backups(), "--resume", report}).code);
    // Resuming from a file that is not a report is fatal rather than an empty resume.
    EXPECT_EQ(
        16,
        Cli({"backup", "PC1", "--folder", Backups(), "--resume", lab.Scratch() + "/read.py"}).code);
}

TEST_F(CommandLine, RetriesRunOnlyTheFailedMachinesAgain) {
    lab.Write();
    // Counts occurrences by restarting the search one character after each hit.
    auto count = [](const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos;
             at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    };
    Result once = Cli({"backup", "PC1", "NOBODY", "--folder", Backups()});
    EXPECT_EQ(1, count(once.out, "NOBODY\t")) << "no retry unless asked for";
    Result r = Cli({"backup", "PC1", "NOBODY", "--folder", Backups(), "--retry", "2"});
    EXPECT_EQ(9, r.code);
    EXPECT_EQ(1, count(r.out, "PC1\t"));
    // NOBODY gets one line for the first attempt and one for each of the two retries. PC1
    // succeeded at once and is not retried.
    EXPECT_EQ(3, count(r.out, "NOBODY\t"));
}

TEST_F(CommandLine, ADryRunChangesNothing) {
    lab.Write();
    const auto before = ReadTree(lab.Root());
    Result r = Cli({"clear", "PC1", "--dry-run"});
    EXPECT_EQ(1, r.code);
    // "would touch" counts what a real clear would act on; comparing ReadTree before and after
    // proves nothing changed.
    EXPECT_NE(std::string::npos, r.out.find("would touch 2 files, 2 folders")) << r.out;
    EXPECT_EQ(before, ReadTree(lab.Root()));
}

TEST_F(CommandLine, CtrlCStopsTheRunAndTheReportIsWritten) {
    for (int i = 0; i < 200; ++i) {
        // Each pass adds another favorite to SLOW with a per-file delay, making its backup long
        // enough to interrupt partway through.
        Joe("SLOW").FileDelay(5).File(kFavorites + "\\Site" + std::to_string(i) + ".url", "x");
    }
    lab.Write();
    const std::string report = lab.Scratch() + "/stopped.csv";
    std::thread interrupt([&] {
        // Bounded: a run that never starts must not hold the test.
        for (int i = 0; i < 5000 && !testsupport::Exists(Backups() + "/SLOW/Site10.url"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        DfxCliRequestStop();
    });
    Result r = Cli({"backup", "SLOW", "PC1", "--folder", Backups(), "--report", report});
    interrupt.join();
    // 4 is the code for a stopped run. The report lists SLOW as stopped and PC1 as not started.
    EXPECT_EQ(4, r.code);
    const std::string text = ReadFile(report);
    EXPECT_NE(std::string::npos, text.find("SLOW,Backup,Stopped")) << text;
    EXPECT_NE(std::string::npos, text.find("PC1,Backup,Not started")) << text;
}
