/*
 * Turns two dotted addresses into a range with one span per octet, counts and orders the addresses
 * in it as a mixed-radix number whose last octet changes fastest, and resolves each one to a host
 * name by reverse look-up. DfxScanHostNames hands out addresses one at a time under a single mutex
 * to a pool of threads that includes the caller. As a result LookingUp runs in address order,
 * while Found answers arrive as each look-up ends. A callback's exception stops the dispatch and
 * is rethrown after every thread has joined.
 */
#include "HostScanDfx.h"

#include "engine/StopRequestDfx.h"
#include "platform/WinApi.h"
#include "support/StrUtilsDfx.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

void OctetsOf(uint32_t networkOrder, uint8_t octets[4]) {
    std::memcpy(octets, &networkOrder, 4); // in_addr keeps the first octet first
}

} // namespace

bool DfxParseAddressRange(const std::string& fromAddress, const std::string& toAddress,
                          TDfxAddressRange& range) {
    const auto from = static_cast<uint32_t>(inet_addr(fromAddress.c_str()));
    const auto to = static_cast<uint32_t>(inet_addr(toAddress.c_str()));
    // inet_addr reports a failed conversion as INADDR_NONE. The range is written only when both
    // addresses convert, so on false it keeps its former octets.
    if (from == static_cast<uint32_t>(INADDR_NONE) || to == static_cast<uint32_t>(INADDR_NONE)) {
        return false;
    }
    OctetsOf(from, range.From);
    OctetsOf(to, range.To);
    return true;
}

uint64_t DfxAddressCount(const TDfxAddressRange& range) {
    uint64_t count = 1;
    for (int i = 0; i < 4; ++i) {
        if (range.To[i] < range.From[i]) {
            return 0;
        }
        count *= static_cast<uint64_t>(range.To[i] - range.From[i] + 1);
    }
    return count;
}

uint32_t DfxAddressAt(const TDfxAddressRange& range, uint64_t n) {
    uint32_t address = 0;
    // The fourth octet counts fastest.
    for (int i = 3; i >= 0; --i) {
        const uint64_t span = static_cast<uint64_t>(range.To[i] - range.From[i] + 1);
        address |= static_cast<uint32_t>(range.From[i] + n % span) << (8 * (3 - i));
        n /= span;
    }
    return address;
}

std::string DfxDottedAddress(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF);
    return text;
}

std::string DfxMachineNameOfHost(std::string_view hostName) {
    // Without a dot, find gives npos and the whole name is kept.
    return DfxUpperCase(hostName.substr(0, hostName.find('.')));
}

bool DfxLookUpHostName(uint32_t address, std::string& hostName) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    // The octets go into sin_addr first octet first, which is the network order the socket address
    // needs.
    const uint8_t octets[4] = {static_cast<uint8_t>(address >> 24),
                               static_cast<uint8_t>(address >> 16),
                               static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)};
    std::memcpy(&socketAddress.sin_addr, octets, 4);
    char host[NI_MAXHOST] = {};
    // NI_NAMEREQD makes getnameinfo fail when no name is known, instead of handing back the
    // numeric address.
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&socketAddress),
                    static_cast<int>(sizeof socketAddress), host, sizeof host, nullptr, 0,
                    NI_NAMEREQD) != 0) {
        return false;
    }
    hostName = host;
    return true;
}

int DfxLookupsInFlight(int stored) {
    return std::clamp(stored, 1, kDfxLookupsInFlightMax);
}

void DfxScanHostNames(const TDfxAddressRange& range, int inFlight, const TDfxStopRequest& stop,
                      const TDfxHostScanEvents& events) {
    const uint64_t count = DfxAddressCount(range);
    // Guards next, failure and each LookingUp call, so addresses are handed out once each and in
    // order.
    std::mutex dispatch;
    uint64_t next = 0;
    // A callback that throws ends the whole scan: no further look-up starts,
    // and its exception leaves this function once every thread has finished.
    std::exception_ptr failure;
    // Each look-up thread takes the next address in order; the calling thread is one of them.
    auto lookUp = [&] {
        try {
            for (;;) {
                uint32_t address = 0;
                {
                    std::lock_guard lock(dispatch);
                    // A stop request or a recorded failure ends this thread at its next turn;
                    // look-ups already running still finish.
                    if (next >= count || stop.Requested() || failure) {
                        return;
                    }
                    address = DfxAddressAt(range, next++);
                    if (events.LookingUp) {
                        events.LookingUp(address);
                    }
                }
                std::string hostName;
                // Found is called outside the lock, so answers from several threads may overlap.
                if (DfxLookUpHostName(address, hostName) && events.Found) {
                    events.Found(address, hostName);
                }
            }
        } catch (...) {
            std::lock_guard lock(dispatch);
            if (!failure) {
                failure = std::current_exception();
            }
        }
    };
    // There are never more threads than addresses. An empty range gives 0, and the caller's own
    // lookUp returns at once; a 3-address range with 32 in flight uses the caller and two helpers.
    const auto helpers = static_cast<int>(
        std::min<uint64_t>(count, static_cast<uint64_t>(DfxLookupsInFlight(inFlight))));
    {
        std::vector<std::jthread> threads; // joined when they go
        // Starts at 1 because the calling thread is itself the last look-up thread.
        for (int i = 1; i < helpers; ++i) {
            try {
                threads.emplace_back(lookUp);
            } catch (const std::system_error&) {
                break; // no more threads to be had: the scan goes on with fewer
            }
        }
        lookUp();
    }
    // Reached only after the block above has joined every jthread, so no thread writes failure any
    // more.
    if (failure) {
        std::rethrow_exception(failure);
    }
}
