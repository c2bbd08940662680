/*
 * Tests the address-range scan. DfxParseAddressRange turns two dotted addresses into a
 * TDfxAddressRange, and DfxAddressCount and DfxAddressAt enumerate it octet by octet.
 * DfxScanHostNames looks each address up with a bounded number of look-ups running at once. The
 * scan test builds a lab network with LabBuilder, keeps Winsock started throughout, and records
 * the callbacks under a mutex, since they may arrive from several threads. It checks that start
 * reports come in address order at every concurrency, that all named hosts are found, and that a
 * stop halts new look-ups while running ones finish.
 */
#include "discovery/HostScanDfx.h"
#include "engine/StopRequestDfx.h"

#include "support/LabBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

using testsupport::LabBuilder;

namespace {

// Spells out every address of a range, or the single entry (no range) when parsing is refused, so
// tests can compare whole lists.
std::vector<std::string> Addresses(const char* from, const char* to) {
    TDfxAddressRange range;
    std::vector<std::string> addresses;
    if (!DfxParseAddressRange(from, to, range)) {
        addresses.push_back("(no range)");
        return addresses;
    }
    for (uint64_t n = 0; n < DfxAddressCount(range); ++n) {
        addresses.push_back(DfxDottedAddress(DfxAddressAt(range, n)));
    }
    return addresses;
}

// What a scan reported: the statuses in their order, the names found.
struct Report {
    // Both callbacks lock this before touching either list.
    std::mutex Mutex;
    // Filled by the first callback as each look-up starts.
    std::vector<std::string> LookedUp;
    // Filled by the second callback, one entry per name found.
    std::vector<std::string> Found;
};

class WinsockStarted {
public:
    // Requests Winsock version 1.1; the destructor's WSACleanup pairs with it, so the scan runs
    // between the two.
    WinsockStarted() {
        WSADATA data;
        EXPECT_EQ(0, WSAStartup(MAKEWORD(1, 1), &data));
    }
    ~WinsockStarted() { WSACleanup(); }
};

} // namespace

TEST(HostScan, VisitsEachOctetFromItsFirstToItsLastValueOuterToInner) {
    using V = std::vector<std::string>;
    EXPECT_EQ((V{"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.1.1", "10.0.1.2", "10.0.1.3"}),
              Addresses("10.0.0.1", "10.0.1.3"));
    // A last octet below the first still parses, but yields zero addresses.
    EXPECT_EQ(V{}, Addresses("10.0.0.250", "10.0.1.5")) << "a last value below the first";
    EXPECT_EQ((V{"0.0.0.5"}), Addresses("0.0.0.5", "0.0.0.5"));
    EXPECT_EQ((V{"(no range)"}), Addresses("10.0.0.1", "255.255.255.255"));
    EXPECT_EQ((V{"(no range)"}), Addresses("10.0.0.256", "10.0.1.1"));
    TDfxAddressRange range;
    ASSERT_TRUE(DfxParseAddressRange("10.1.0.0", "10.1.255.255", range));
    EXPECT_EQ(65536u, DfxAddressCount(range));
    EXPECT_EQ("10.1.255.255", DfxDottedAddress(DfxAddressAt(range, 65535)));
    ASSERT_TRUE(DfxParseAddressRange("0.0.0.0", "255.255.255.254", range));
    // The count is the product of the octet spans: 256 × 256 × 256 × 255.
    EXPECT_EQ(256ull * 256 * 256 * 255, DfxAddressCount(range));
}

TEST(HostScan, MachineNamesAreTheHostNamesFirstPartInCapitals) {
    struct Case {
        const char* host;
        const char* machine;
    };
    // The host name is cut at the first dot and uppercased, a byte above ASCII included in the
    // third case; a name starting with a dot gives an empty machine name.
    const Case cases[] = {{"pc11.corp.example", "PC11"},
                          {"Printer", "PRINTER"},
                          {"m\xFCller.example", "M\xDCLLER"},
                          {".hidden", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.machine, DfxMachineNameOfHost(c.host)) << c.host;
    }
    // The number of look-ups at once is clamped to 1 through 256, and the default gives 32.
    EXPECT_EQ(32, DfxLookupsInFlight(kDfxLookupsInFlightDefault));
    EXPECT_EQ(1, DfxLookupsInFlight(0));
    EXPECT_EQ(256, DfxLookupsInFlight(1000));
}

TEST(HostScan, ManyLookUpsAtOnceReportTheAddressesInOrderAndAStopStartsNoFurtherOne) {
    LabBuilder lab;
    // Named hosts at 1, 4, 7, …, 40: fourteen of the forty addresses.
    for (int i = 1; i <= 40; i += 3) {
        lab.Host("10.0.0." + std::to_string(i), "pc" + std::to_string(i) + ".corp");
    }
    lab.NetworkJson("lookupDelayMs", "5");
    lab.NetworkJson("lookupTimeoutMs", "200").NetworkJson("silentHosts", R"(["10.0.0.2"])");
    lab.Write();
    WinsockStarted winsock;
    TDfxAddressRange range;
    ASSERT_TRUE(DfxParseAddressRange("10.0.0.1", "10.0.0.40", range));

    // One look-up at a time, eight at once, and more at once than there are addresses.
    for (int inFlight : {1, 8, 256}) {
        SCOPED_TRACE(inFlight);
        Report report;
        TDfxStopRequest stop;
        DfxScanHostNames(range, inFlight, stop,
                         {[&](uint32_t address) {
                              std::lock_guard lock(report.Mutex);
                              report.LookedUp.push_back(DfxDottedAddress(address));
                          },
                          [&](uint32_t address, const std::string& host) {
                              std::lock_guard lock(report.Mutex);
                              report.Found.push_back(DfxDottedAddress(address) + "=" + host);
                          }});
        // Starts are reported in address order whatever the concurrency.
        EXPECT_EQ(Addresses("10.0.0.1", "10.0.0.40"), report.LookedUp);
        EXPECT_EQ(14u, report.Found.size()) << "the silent host holds up nobody";
        EXPECT_NE(report.Found.end(),
                  std::find(report.Found.begin(), report.Found.end(), "10.0.0.40=pc40.corp"));
    }

    Report report;
    TDfxStopRequest stop;
    DfxScanHostNames(range, 8, stop,
                     {[&](uint32_t address) {
                          std::lock_guard lock(report.Mutex);
                          report.LookedUp.push_back(DfxDottedAddress(address));
                          // The stop is requested from inside the tenth start report.
                          if (report.LookedUp.size() == 10) {
                              stop.Request();
                          }
                      },
                      [&](uint32_t address, const std::string&) {
                          std::lock_guard lock(report.Mutex);
                          report.Found.push_back(DfxDottedAddress(address));
                      }});
    // Exactly ten starts, although eight look-ups may run at once.
    EXPECT_EQ(Addresses("10.0.0.1", "10.0.0.10"), report.LookedUp)
        << "no look-up starts after the stop";
    std::sort(report.Found.begin(), report.Found.end());
    EXPECT_EQ((std::vector<std::string>{"10.0.0.1", "10.0.0.10", "10.0.0.4", "10.0.0.7"}),
              report.Found)
        << "those under way finish";
}
