// Windows Sockets host-name look-ups, answered from network.json's "hosts" as a
// name service would: each answer takes the lab's look-up delay, and a silent
// host's look-up fails only after the lab's time-out. Safe from several threads
// at once: nothing is shared but the description, which is read-only.
#include "../WinApi.h"
#include "LabError.h"
#include "LabModel.h"
#include "LabState.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Counts WSAStartup calls not yet matched by WSACleanup. gethostbyaddr and getnameinfo refuse to
// work while it is zero or below.
std::atomic<int> gStartups{0};

// Storage behind the hostent that gethostbyaddr returns. The entry's name, alias list and address
// list all point into this record, so the record must outlive the pointer given to the caller.
struct HostRecord {
    std::string name;
    in_addr address{};
    char* addresses[2] = {nullptr, nullptr};
    char* aliases[1] = {nullptr};
    hostent entry{};
};
// There is one record per thread, so a caller's hostent stays valid until the same thread's next
// successful gethostbyaddr, whatever other threads look up.
thread_local HostRecord tHost;
thread_local char tDotted[16];

// One part of a dotted address: decimal, octal with a leading 0, or hexadecimal with 0x.
bool ParsePart(const char*& p, uint32_t& value) {
    // A leading 0 picks octal and is then read as a digit itself. So "08" stops after the 0 with p
    // left on the 8, and inet_addr then rejects the trailing text.
    int base = 10;
    if (*p == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    } else if (*p == '0') {
        base = 8;
    }
    const char* start = p;
    uint64_t v = 0;
    for (;; ++p) {
        int d = *p >= '0' && *p <= '9'                 ? *p - '0'
                : base == 16 && *p >= 'a' && *p <= 'f' ? *p - 'a' + 10
                : base == 16 && *p >= 'A' && *p <= 'F' ? *p - 'A' + 10
                                                       : -1;
        if (d < 0 || d >= base) {
            break;
        }
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        // Checked after every digit, so a part over 32 bits fails at once; the 64-bit accumulator
        // cannot overflow before this test catches it.
        if (v > 0xFFFFFFFFULL) {
            return false;
        }
    }
    value = static_cast<uint32_t>(v);
    // A part with no digits, such as "0x" alone or an empty part between two dots, fails.
    return p != start || base == 8;
}

// Name means a name was found. NoName means no name is listed or the description could not be
// loaded. NoAnswer means the host is listed as silent.
enum class Answer { Name, NoName, NoAnswer };

void Wait(DWORD milliseconds) {
    if (milliseconds > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

// The name service's answer for an address (in_addr's value), after its delay.
Answer LookUp(uint32_t address, std::string& name) {
    std::shared_ptr<const lab::Network> net;
    try {
        net = lab::LoadNetwork();
    } catch (const lab::LabError& e) {
        // A description that fails to load is reported through Complain and treated as an unknown
        // host, with no delay.
        lab::Complain(e.what(), WSANO_DATA);
        return Answer::NoName;
    }
    // Silent hosts are checked before the name table, so a host listed in both only times out.
    if (net->silentHosts.count(address) != 0) {
        Wait(net->lookupTimeoutMs);
        return Answer::NoAnswer;
    }
    // The ordinary delay is paid before the table is searched, so an unknown host also costs
    // lookupDelayMs.
    Wait(net->lookupDelayMs);
    auto host = net->hosts.find(address);
    if (host == net->hosts.end()) {
        return Answer::NoName;
    }
    name = host->second;
    return Answer::Name;
}

} // namespace

int WINAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
    if (int fault = lab::WinsockStartupFault()) {
        return fault;
    }
    if (lpWSAData == nullptr) {
        return WSAVERNOTSUPPORTED;
    }
    std::memset(lpWSAData, 0, sizeof *lpWSAData);
    // Compares whole WORD values, so a request for MAKEWORD(2, 2) is answered with 1.1, while a
    // request for 1.0 gets 1.0 back.
    lpWSAData->wVersion = wVersionRequested < MAKEWORD(1, 1) ? wVersionRequested : MAKEWORD(1, 1);
    lpWSAData->wHighVersion = MAKEWORD(2, 2);
    std::snprintf(lpWSAData->szDescription, sizeof lpWSAData->szDescription, "Quillmark lab");
    std::snprintf(lpWSAData->szSystemStatus, sizeof lpWSAData->szSystemStatus, "Running");
    // Only a successful start-up is counted; the injected fault and the null-data case return
    // before this.
    ++gStartups;
    return 0;
}

// Calls beyond the number of successful start-ups fail with WSANOTINITIALISED rather than driving
// the count below zero.
int WINAPI WSACleanup() {
    if (gStartups.load() <= 0) {
        SetLastError(WSANOTINITIALISED);
        return -1;
    }
    --gStartups;
    return 0;
}

// Shares the thread's single last-error value with GetLastError, which is why the socket calls
// here report failures through SetLastError.
int WINAPI WSAGetLastError() {
    return static_cast<int>(GetLastError());
}

uint32_t WINAPI inet_addr(const char* cp) {
    if (cp == nullptr || *cp == '\0') {
        return INADDR_NONE;
    }
    uint32_t parts[4] = {};
    int n = 0;
    const char* p = cp;
    for (;;) {
        // More than four parts, or any part that fails to parse, makes the whole string
        // INADDR_NONE.
        if (n == 4 || !ParsePart(p, parts[n])) {
            return INADDR_NONE;
        }
        ++n;
        if (*p != '.') {
            break;
        }
        ++p;
    }
    // Trailing spaces and tabs are allowed; any other trailing text fails.
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    if (*p != '\0') {
        return INADDR_NONE;
    }
    // a, a.b (8.24 bits), a.b.c (8.8.16) or a.b.c.d, as the BSD rules have it.
    uint32_t host = 0;
    switch (n) {
    case 1:
        host = parts[0];
        break;
    case 2:
        if (parts[0] > 255 || parts[1] > 0xFFFFFF) {
            return INADDR_NONE;
        }
        host = (parts[0] << 24) | parts[1];
        break;
    case 3:
        if (parts[0] > 255 || parts[1] > 255 || parts[2] > 0xFFFF) {
            return INADDR_NONE;
        }
        host = (parts[0] << 24) | (parts[1] << 16) | parts[2];
        break;
    default:
        for (int i = 0; i < 4; ++i) {
            if (parts[i] > 255) {
                return INADDR_NONE;
            }
        }
        host = (parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3];
        break;
    }
    // Network order: the first octet in the lowest address byte.
    return ((host >> 24) & 0xFF) | (((host >> 16) & 0xFF) << 8) | (((host >> 8) & 0xFF) << 16) |
           ((host & 0xFF) << 24);
}

// Prints the four bytes in memory order, which is network order, so the first octet comes first.
char* WINAPI inet_ntoa(in_addr in) {
    std::snprintf(tDotted, sizeof tDotted, "%u.%u.%u.%u", in.S_un.S_un_b.s_b1, in.S_un.S_un_b.s_b2,
                  in.S_un.S_un_b.s_b3, in.S_un.S_un_b.s_b4);
    return tDotted;
}

hostent* WINAPI gethostbyaddr(const char* addr, int len, int type) {
    if (gStartups.load() <= 0) {
        SetLastError(WSANOTINITIALISED);
        return nullptr;
    }
    // Only a 4-byte AF_INET address is looked up; anything else fails before the name service is
    // asked.
    if (addr == nullptr || len != 4 || type != AF_INET) {
        SetLastError(EAI_FAMILY);
        return nullptr;
    }
    uint32_t wanted = 0;
    // Copied as raw bytes, so the key has the layout of in_addr's value, which LookUp expects.
    std::memcpy(&wanted, addr, 4);
    std::string name;
    switch (LookUp(wanted, name)) {
    case Answer::Name:
        tHost.name = name;
        std::memcpy(&tHost.address, addr, 4);
        // addresses[1] stays null and ends the list. aliases holds only its null terminator, so
        // the entry has no aliases.
        tHost.addresses[0] = reinterpret_cast<char*>(&tHost.address);
        tHost.entry.h_name = tHost.name.data();
        tHost.entry.h_aliases = tHost.aliases;
        tHost.entry.h_addrtype = AF_INET;
        tHost.entry.h_length = 4;
        tHost.entry.h_addr_list = tHost.addresses;
        return &tHost.entry;
    // A silent host gives WSATRY_AGAIN, marking the failure as one that may pass. An unknown host
    // falls through to WSAHOST_NOT_FOUND.
    case Answer::NoAnswer:
        SetLastError(WSATRY_AGAIN);
        return nullptr;
    case Answer::NoName:
        break;
    }
    SetLastError(WSAHOST_NOT_FOUND);
    return nullptr;
}

int WINAPI getnameinfo(const sockaddr* pSockaddr, int SockaddrLength, char* pNodeBuffer,
                       DWORD NodeBufferSize, char* pServiceBuffer, DWORD ServiceBufferSize,
                       int Flags) {
    auto fail = [](int code) {
        SetLastError(static_cast<DWORD>(code));
        return code;
    };
    if (gStartups.load() <= 0) {
        return fail(WSANOTINITIALISED);
    }
    // Needs at least a full sockaddr_in and at least one buffer to fill.
    if (pSockaddr == nullptr || SockaddrLength < static_cast<int>(sizeof(sockaddr_in)) ||
        (pNodeBuffer == nullptr && pServiceBuffer == nullptr)) {
        return fail(WSAEFAULT);
    }
    if (pSockaddr->sa_family != AF_INET) {
        return fail(EAI_FAMILY);
    }
    sockaddr_in in{};
    std::memcpy(&in, pSockaddr, sizeof in);
    if (pServiceBuffer != nullptr && ServiceBufferSize > 0) {
        // The port's two bytes are swapped by hand: port 80 held as 0x5000 is printed as "80". The
        // service is written before the node look-up, so it is filled even when that look-up later
        // fails.
        std::snprintf(pServiceBuffer, ServiceBufferSize, "%u",
                      static_cast<unsigned>(((in.sin_port & 0xFF) << 8) | (in.sin_port >> 8)));
    }
    if (pNodeBuffer == nullptr) {
        return 0;
    }
    std::string name;
    Answer answer =
        (Flags & NI_NUMERICHOST) != 0 ? Answer::NoName : LookUp(in.sin_addr.s_addr, name);
    if (answer == Answer::NoAnswer) {
        return fail(EAI_AGAIN);
    }
    if (answer == Answer::NoName) {
        if ((Flags & NI_NAMEREQD) != 0) {
            return fail(EAI_NONAME);
        }
        // Copied into name at once, so this thread's dotted buffer may be reused afterwards.
        name = inet_ntoa(in.sin_addr); // this thread's own buffer
    }
    // If the buffer cannot hold the name and its terminator, nothing is written and the call fails
    // with WSAEFAULT.
    if (name.size() + 1 > NodeBufferSize) {
        return fail(WSAEFAULT);
    }
    std::memcpy(pNodeBuffer, name.c_str(), name.size() + 1);
    return 0;
}
