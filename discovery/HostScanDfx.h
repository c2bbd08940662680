// The reverse name look-up of an IP address range: the addresses in the order
// the scan visits them, the machine name a host name gives, and the scan
// itself with several look-ups under way at once. Qt-free.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TDfxStopRequest;

// A range as its two addresses' octets; the scan counts each octet from its
// first value to its last, the first octet in the outermost loop.
struct TDfxAddressRange {
    uint8_t From[4] = {};
    uint8_t To[4] = {};
};

// Converts two dotted addresses (inet_addr); false when either does not convert
// (a segment above 255, or 255.255.255.255, which inet_addr cannot tell from a failure).
bool DfxParseAddressRange(const std::string& fromAddress, const std::string& toAddress,
                          TDfxAddressRange& range);
// The addresses the scan visits; 0 when any octet's last value lies below its first.
uint64_t DfxAddressCount(const TDfxAddressRange& range);
// The scan's n-th address as a number, the first octet highest: the scan
// visits the addresses in increasing order.
uint32_t DfxAddressAt(const TDfxAddressRange& range, uint64_t n);
// "10.0.0.1".
std::string DfxDottedAddress(uint32_t address);
// The host name up to its first ".", in capitals as the user's locale writes them.
std::string DfxMachineNameOfHost(std::string_view hostName);
// One reverse look-up through the call that is safe from several threads at
// once (getnameinfo); false when the address has no name or no answer came.
bool DfxLookUpHostName(uint32_t address, std::string& hostName);

// How many look-ups a scan has under way at once: a setting, "LookupsInFlight".
constexpr int kDfxLookupsInFlightDefault = 32;
constexpr int kDfxLookupsInFlightMax = 256;
// A stored value brought into 1 to 256.
int DfxLookupsInFlight(int stored);

struct TDfxHostScanEvents {
    // Before each look-up starts, in address order, never two at once.
    std::function<void(uint32_t address)> LookingUp;
    // An address with a name, in the order the answers come; from any of the
    // scan's threads, possibly two at once.
    std::function<void(uint32_t address, const std::string& hostName)> Found;
};

// Looks up every address of the range, `inFlight` at once (1: one after the
// other on the calling thread). A stop request is seen before each further
// look-up starts; look-ups under way finish. Returns when all have finished;
// an exception of a callback ends the scan and is thrown again then.
void DfxScanHostNames(const TDfxAddressRange& range, int inFlight, const TDfxStopRequest& stop,
                      const TDfxHostScanEvents& events);
