/*
 * Tests a Windows API emulation whose answers come from description files that LabBuilder writes:
 * network browse lists, account and SID lookups, host names, name lookups with delays and
 * timeouts, and some system calls. Each test configures a builder and calls Write before any API
 * call, so the emulation reads that description. The checks then look at return codes and
 * GetLastError. The helpers Enumerate, Resource and LookUp wrap the multi-call protocols of WNet
 * enumeration and LookupAccountNameA. The lab::test hooks count open handles, read the last
 * complaint about a description, and Reset to make the emulation read the files again.
 */
#include "support/LabBuilder.h"

#include "platform/LabTest.h"
#include "platform/WinApi.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using testsupport::LabBuilder;

namespace {

// All names under `parent` (nullptr: the whole network), with the codes met on
// the way, asking for `wanted` entries a call.
std::vector<std::string> Enumerate(NETRESOURCEA* parent, DWORD& openCode, std::vector<DWORD>& codes,
                                   DWORD wanted = 1000) {
    std::vector<std::string> names;
    HANDLE h = nullptr;
    // If opening fails, the code is handed back in openCode and there is no handle, so the
    // function returns before WNetCloseEnum with no names.
    openCode =
        WNetOpenEnumA(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, RESOURCEUSAGE_CONTAINER, parent, &h);
    if (openCode != NO_ERROR) {
        return names;
    }
    // One 32000-byte buffer is reused for every page. count and size are set again on each pass
    // because the call writes back into both.
    std::vector<char> buffer(32000);
    for (;;) {
        // count goes in as the number of entries asked for and comes out as the number delivered.
        // With wanted = 2 a page holds at most two entries, even though the buffer has room for
        // many more.
        DWORD count = wanted;
        DWORD size = static_cast<DWORD>(buffer.size());
        DWORD rc = WNetEnumResourceA(h, &count, buffer.data(), &size);
        // Every code is recorded, including the one that ends the loop, so a test can check the
        // whole sequence, e.g. ERROR_MORE_DATA, NO_ERROR, ERROR_NO_MORE_ITEMS.
        codes.push_back(rc);
        // Only NO_ERROR and ERROR_MORE_DATA carry entries. ERROR_NO_MORE_ITEMS or a configured
        // failure such as 59 ends the loop before the buffer is read.
        if (rc != NO_ERROR && rc != ERROR_MORE_DATA) {
            break;
        }
        auto* entries = reinterpret_cast<NETRESOURCEA*>(buffer.data());
        for (DWORD i = 0; i < count; ++i) {
            // lpRemoteName points into buffer, so it is copied into a std::string before the next
            // page overwrites it.
            names.emplace_back(entries[i].lpRemoteName);
        }
    }
    // The close is checked here so a failed close shows up in whichever test enumerated.
    EXPECT_EQ(static_cast<DWORD>(NO_ERROR), WNetCloseEnum(h));
    return names;
}

// Builds the container that Enumerate lists below. The pointers borrow the caller's strings, which
// is why the tests keep them in named locals that outlive the returned struct.
NETRESOURCEA Resource(DWORD displayType, std::string& remote, std::string& provider) {
    NETRESOURCEA r{};
    r.dwScope = RESOURCE_GLOBALNET;
    r.dwDisplayType = displayType;
    r.dwUsage = RESOURCEUSAGE_CONTAINER;
    r.lpRemoteName = remote.data();
    r.lpProvider = provider.data();
    return r;
}

// First call passes a null SID buffer only to learn sidSize. The probe must fail with
// ERROR_INSUFFICIENT_BUFFER; any other outcome returns false and leaves GetLastError as the call
// set it, e.g. ERROR_NONE_MAPPED or RPC_S_SERVER_UNAVAILABLE.
bool LookUp(const char* system, const char* account, std::string& sid, std::string& domain,
            SID_NAME_USE& use) {
    DWORD sidSize = 0;
    char domainBuf[64];
    DWORD domainSize = sizeof domainBuf;
    if (LookupAccountNameA(system, account, nullptr, &sidSize, domainBuf, &domainSize, &use) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        return false;
    }
    // sid is sized to exactly the byte count the probe reported, so sid.data() can be handed to
    // the SID functions as a PSID.
    sid.assign(sidSize, '\0');
    if (!LookupAccountNameA(system, account, sid.data(), &sidSize, domainBuf, &domainSize, &use)) {
        return false;
    }
    domain.assign(domainBuf, domainSize);
    return true;
}

} // namespace

TEST(LabNetwork, BrowseListIsServedInOrderAndInPages) {
    // Counted before anything is opened, so the last check proves every enumeration handle was
    // closed.
    int handles = lab::test::OpenHandleCount();
    LabBuilder lab;
    // PC2 is added twice, after and before PC1. The CORP expectation below shows insertion order
    // is kept and duplicates are not merged.
    lab.BrowseMachine("Microsoft Windows Network", "CORP", "PC2")
        .BrowseMachine("Microsoft Windows Network", "CORP", "PC1")
        .BrowseMachine("Microsoft Windows Network", "CORP", "PC2")
        .BrowseDomain("Microsoft Windows Network", "EMPTY");
    // 1500 machines are more than one request of 1000 entries can return, so BIG has to arrive in
    // several pages.
    for (int i = 0; i < 1500; ++i) {
        lab.BrowseMachine("Microsoft Windows Network", "BIG", "M" + std::to_string(i));
    }
    lab.BrowseMachine("Other Network", "OTHERDOM", "X1");
    lab.BrowseMachine("Other Network", "OTHERDOM", "M\xdcNCHEN"); // "MÜNCHEN", in Windows-1252
    lab.Write();
    DWORD open = 0;
    std::vector<DWORD> codes;
    EXPECT_EQ((std::vector<std::string>{"Microsoft Windows Network", "Other Network"}),
              Enumerate(nullptr, open, codes));
    std::string remote = "Microsoft Windows Network";
    std::string provider = remote;
    NETRESOURCEA network = Resource(RESOURCEDISPLAYTYPE_NETWORK, remote, provider);
    // EMPTY is listed even though it has no machines, and domains keep the order they were added.
    EXPECT_EQ((std::vector<std::string>{"CORP", "EMPTY", "BIG"}), Enumerate(&network, open, codes));
    // Lowercase "corp" still reaches CORP, so domain names are matched without case.
    std::string corp = "corp";
    NETRESOURCEA domain = Resource(RESOURCEDISPLAYTYPE_DOMAIN, corp, provider);
    // Machines come back with a leading double backslash in front of the name.
    EXPECT_EQ((std::vector<std::string>{"\\\\PC2", "\\\\PC1", "\\\\PC2"}),
              Enumerate(&domain, open, codes));
    // A large domain comes in several pages: ERROR_MORE_DATA until the last.
    std::string big = "BIG";
    NETRESOURCEA bigDomain = Resource(RESOURCEDISPLAYTYPE_DOMAIN, big, provider);
    codes.clear();
    std::vector<std::string> machines = Enumerate(&bigDomain, open, codes);
    ASSERT_EQ(1500u, machines.size());
    EXPECT_EQ("\\\\M1499", machines.back());
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(static_cast<DWORD>(ERROR_MORE_DATA), codes.front());
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_ITEMS), codes.back());
    // Pages hold at most the entries asked for, whatever room the buffer has.
    codes.clear();
    // Three machines asked for two at a time: a page of 2 with ERROR_MORE_DATA, a page of 1 with
    // NO_ERROR, then ERROR_NO_MORE_ITEMS ends the loop.
    EXPECT_EQ((std::vector<std::string>{"\\\\PC2", "\\\\PC1", "\\\\PC2"}),
              Enumerate(&domain, open, codes, 2));
    EXPECT_EQ((std::vector<DWORD>{ERROR_MORE_DATA, NO_ERROR, ERROR_NO_MORE_ITEMS}), codes);
    std::string nowhere = "NOWHERE";
    NETRESOURCEA missing = Resource(RESOURCEDISPLAYTYPE_DOMAIN, nowhere, provider);
    // An unknown domain already fails at WNetOpenEnumA, so only open is checked.
    Enumerate(&missing, open, codes);
    EXPECT_EQ(static_cast<DWORD>(ERROR_BAD_NETPATH), open);
    std::string other = "OTHERDOM";
    std::string otherProvider = "Other Network";
    NETRESOURCEA otherDomain = Resource(RESOURCEDISPLAYTYPE_DOMAIN, other, otherProvider);
    // Names under the second provider come back byte for byte, including the non-ASCII byte.
    EXPECT_EQ((std::vector<std::string>{"\\\\X1", "\\\\M\xdcNCHEN"}),
              Enumerate(&otherDomain, open, codes));
    EXPECT_EQ(handles, lab::test::OpenHandleCount());
}

TEST(LabNetwork, EnumerationFaultsFromTheDescription) {
    LabBuilder lab;
    lab.BrowseMachine("Microsoft Windows Network", "CORP", "PC1");
    lab.Write();
    // Overwrites the network.json that Write produced. LAB appears in the list although the
    // builder never added it, which shows this file is what the enumeration reads.
    testsupport::WriteFile(lab.Root() + "/network.json", R"({
  "providers": [
    { "name": "Microsoft Windows Network", "enumError": 59,
      "domains": [ { "name": "CORP", "openError": 5, "machines": ["PC1"] },
                   { "name": "LAB", "machines": ["PC9"] } ] } ]
})");
    DWORD open = 0;
    std::vector<DWORD> codes;
    std::string remote = "Microsoft Windows Network";
    std::string provider = remote;
    NETRESOURCEA network = Resource(RESOURCEDISPLAYTYPE_NETWORK, remote, provider);
    EXPECT_EQ((std::vector<std::string>{"CORP", "LAB"}), Enumerate(&network, open, codes));
    // The entries are delivered first, and enumError only ends the enumeration as the last
    // recorded code.
    EXPECT_EQ(59u, codes.back()); // after the entries, the failure
    std::string corp = "CORP";
    NETRESOURCEA domain = Resource(RESOURCEDISPLAYTYPE_DOMAIN, corp, provider);
    Enumerate(&domain, open, codes);
    // The domain's openError of 5 comes back from WNetOpenEnumA as ERROR_ACCESS_DENIED.
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), open);

    // A top-level openError fails even the enumeration of the whole network: 1222 comes back as
    // ERROR_NO_NETWORK.
    testsupport::WriteFile(lab.Root() + "/network.json", R"({ "openError": 1222 })");
    Enumerate(nullptr, open, codes);
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_NETWORK), open);
}

TEST(LabNetwork, AccountLookUpFollowsTheBufferProtocolAndTheSearchOrder) {
    LabBuilder lab;
    // The cases show the search order. A null system or "." finds CORP's accounts, so the local
    // machine ADMINPC is in CORP. On PC1, a bare "joe" finds PC1's own account before CORP's.
    // HOMEPC's accounts are found only when HOMEPC is asked directly. Qualified names and the
    // Windows-1252 upper-case spelling match without case.
    lab.Local("ADMINPC", "CORP");
    lab.Machine("PC1").InDomain("CORP");
    lab.Machine("HOMEPC");
    lab.Machine("GONE").Unreachable();
    lab.Account("CORP\\joe", "S-1-5-21-100-200-300-1001")
        .Account("CORP\\Jos\xe9", "S-1-5-21-100-200-300-1002") // "José", in Windows-1252
        .Account("CORP\\Staff", "S-1-5-21-100-200-300-513", "group")
        .Account("HOMEPC\\jane", "S-1-5-21-9-8-7-1000")
        .Account("PC1\\joe", "S-1-5-21-5-5-5-1003");
    lab.Write();
    std::string sid;
    std::string domain;
    SID_NAME_USE use{};
    struct Case {
        const char* system;
        const char* account;
        const char* domain; // nullptr: not found
        SID_NAME_USE use;
    } cases[] = {
        {"CORP", "joe", "CORP", SidTypeUser},      {".", "CORP\\joe", "CORP", SidTypeUser},
        {nullptr, "joe", "CORP", SidTypeUser},     {"\\\\PC1", "joe", "PC1", SidTypeUser},
        {"PC1", "CORP\\JOE", "CORP", SidTypeUser}, {"HOMEPC", "jane", "HOMEPC", SidTypeUser},
        {"CORP", "staff", "CORP", SidTypeGroup},   {".", "HOMEPC\\jane", nullptr, SidTypeUser},
        {"CORP", "nobody", nullptr, SidTypeUser},  {"CORP", "JOS\xc9", "CORP", SidTypeUser},
    };
    for (const Case& c : cases) {
        // c.system can be null, which std::string cannot take, so it is traced as "(null)".
        SCOPED_TRACE(std::string(c.system != nullptr ? c.system : "(null)") + " " + c.account);
        bool found = LookUp(c.system, c.account, sid, domain, use);
        EXPECT_EQ(c.domain != nullptr, found);
        if (c.domain != nullptr && found) {
            EXPECT_EQ(c.domain, domain);
            EXPECT_EQ(c.use, use);
            EXPECT_TRUE(IsValidSid(sid.data()));
        } else if (!found) {
            // A miss must leave ERROR_NONE_MAPPED, the code LookUp's probe returned on.
            EXPECT_EQ(static_cast<DWORD>(ERROR_NONE_MAPPED), GetLastError());
        }
    }
    // A folder a name that climbs out of machines/ would reach.
    testsupport::WriteFile(lab.Root() + "/machine.json", "not a description");
    for (const char* system : {"NOSUCHPC", "GONE", "\\\\..", "\\\\../..", "PC1/..", "PC1:"}) {
        SCOPED_TRACE(system);
        EXPECT_FALSE(LookUp(system, "joe", sid, domain, use));
        EXPECT_EQ(static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE), GetLastError());
    }
    EXPECT_EQ("", lab::test::LastComplaint());
}

TEST(LabNetwork, SidPartsAsWindowsLaysThemOut) {
    LabBuilder lab;
    lab.BrowseDomain("Microsoft Windows Network", "CORP")
        .Account("CORP\\big", "S-1-0x123456789ABC-4294967295-0-2147483648");
    lab.Write();
    std::string sid;
    std::string domain;
    SID_NAME_USE use{};
    ASSERT_TRUE(LookUp("CORP", "big", sid, domain, use));
    PSID p = sid.data();
    EXPECT_EQ(3, *GetSidSubAuthorityCount(p));
    EXPECT_EQ(20u, GetLengthSid(p));
    const BYTE* authority = GetSidIdentifierAuthority(p)->Value;
    // The 48-bit authority is stored most significant byte first, so 0x123456789ABC gives 0x12 in
    // byte 0 and 0xBC in byte 5.
    EXPECT_EQ(0x12, authority[0]);
    EXPECT_EQ(0xBC, authority[5]);
    EXPECT_EQ(4294967295u, *GetSidSubAuthority(p, 0));
    EXPECT_EQ(2147483648u, *GetSidSubAuthority(p, 2));
    // Byte 0 is the revision. Changing it makes the SID invalid even though the rest is unchanged.
    sid[0] = 2;
    EXPECT_FALSE(IsValidSid(p));
}

TEST(LabNetwork, HostNamesComeFromTheDescription) {
    LabBuilder lab;
    lab.Host("10.0.0.11", "pc11.corp.example").Host("192.168.1.5", "PRINTER");
    lab.Write();
    struct AddressCase {
        const char* text;
        uint32_t value;
    } addresses[] = {
        {"10.0.0.11", 0x0B00000A},   {"192.168.1.5", 0x0501A8C0},      {"10.0.1", 0x0100000A},
        {"0x0a.0.0.11", 0x0B00000A}, {"255.255.255.255", INADDR_NONE}, {"10.0.0.256", INADDR_NONE},
        {"", INADDR_NONE},           {"10.0.0.1x", INADDR_NONE},       {"1.2.3.4.5", INADDR_NONE},
    };
    for (const AddressCase& a : addresses) {
        SCOPED_TRACE(a.text);
        EXPECT_EQ(a.value, inet_addr(a.text));
    }
    uint32_t address = inet_addr("10.0.0.11");
    // Before WSAStartup the lookup fails with WSANOTINITIALISED, even for a known address.
    EXPECT_EQ(nullptr, gethostbyaddr(reinterpret_cast<const char*>(&address), 4, AF_INET));
    EXPECT_EQ(WSANOTINITIALISED, WSAGetLastError());
    WSADATA data;
    ASSERT_EQ(0, WSAStartup(MAKEWORD(1, 1), &data));
    hostent* host = gethostbyaddr(reinterpret_cast<const char*>(&address), 4, AF_INET);
    ASSERT_NE(nullptr, host);
    EXPECT_STREQ("pc11.corp.example", host->h_name);
    in_addr in{};
    in.s_addr = address;
    EXPECT_STREQ("10.0.0.11", inet_ntoa(in));
    uint32_t unknown = inet_addr("10.0.0.12");
    // An address without a host entry gives null.
    EXPECT_EQ(nullptr, gethostbyaddr(reinterpret_cast<const char*>(&unknown), 4, AF_INET));
    EXPECT_EQ(0, WSACleanup());
    // Makes the next WSAStartup return the given code instead of succeeding.
    lab::test::FailWinsockStartup(WSASYSNOTREADY);
    EXPECT_EQ(WSASYSNOTREADY, WSAStartup(MAKEWORD(1, 1), &data));
}

namespace {

// getnameinfo for a dotted address: the code, and the name it gave.
int NameInfo(const char* dotted, std::string& name, int flags = NI_NAMEREQD) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // inet_addr already returns network byte order, so its result goes straight into sin_addr.
    address.sin_addr.s_addr = inet_addr(dotted);
    char host[NI_MAXHOST] = {};
    int rc = getnameinfo(reinterpret_cast<const sockaddr*>(&address),
                         static_cast<int>(sizeof address), host, sizeof host, nullptr, 0, flags);
    // Copied even on failure; host starts zeroed, so the name is then empty.
    name = host;
    return rc;
}

// Whole milliseconds, truncated, on the monotonic clock so wall-clock changes cannot skew the
// minimum waits checked below.
int64_t MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

} // namespace

TEST(LabNetwork, NameInfoAnswersAfterTheLookUpDelayAndSilentHostsTimeOut) {
    LabBuilder lab;
    lab.Host("10.0.0.11", "pc11.corp.example").Host("10.0.0.12", "PC12");
    // Every lookup takes 40 ms. A silent host gets no answer and fails after the 120 ms timeout.
    lab.NetworkJson("lookupDelayMs", "40").NetworkJson("lookupTimeoutMs", "120");
    lab.NetworkJson("silentHosts", R"(["10.0.0.13"])");
    lab.Write();
    std::string name;
    // Like gethostbyaddr, getnameinfo refuses to work before WSAStartup.
    EXPECT_EQ(WSANOTINITIALISED, NameInfo("10.0.0.11", name));
    WSADATA data;
    ASSERT_EQ(0, WSAStartup(MAKEWORD(1, 1), &data));
    struct Case {
        const char* address;
        int flags;
        int code;
        const char* name;
        int atLeastMs;
    };
    // An unknown address still costs the full delay; with NI_NAMEREQD it fails with EAI_NONAME,
    // and without it the dotted address is returned. NI_NUMERICHOST skips the lookup, so no
    // minimum time is expected. The silent host fails with EAI_AGAIN only after the timeout.
    const Case cases[] = {
        {"10.0.0.11", NI_NAMEREQD, 0, "pc11.corp.example", 40},
        {"10.0.0.14", NI_NAMEREQD, EAI_NONAME, "", 40},
        {"10.0.0.14", 0, 0, "10.0.0.14", 40}, // no name wanted: the address
        {"10.0.0.13", NI_NAMEREQD, EAI_AGAIN, "", 120},
        {"10.0.0.12", NI_NUMERICHOST, 0, "10.0.0.12", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(c.code, NameInfo(c.address, name, c.flags));
        EXPECT_GE(MillisecondsSince(start), c.atLeastMs);
        if (c.code == 0) {
            EXPECT_EQ(c.name, name);
        } else {
            // A failed getnameinfo also leaves its own code as the thread's last error.
            EXPECT_EQ(static_cast<DWORD>(c.code), GetLastError());
        }
    }
    // The gethostbyaddr of Windows Sockets 1.1 waits as long.
    uint32_t silent = inet_addr("10.0.0.13");
    EXPECT_EQ(nullptr, gethostbyaddr(reinterpret_cast<const char*>(&silent), 4, AF_INET));
    // The older call reports the timeout as WSATRY_AGAIN.
    EXPECT_EQ(WSATRY_AGAIN, WSAGetLastError());

    sockaddr other{};
    other.sa_family = 23; // AF_INET6
    char host[NI_MAXHOST];
    // Only IPv4 is served, so any other family is refused with EAI_FAMILY.
    EXPECT_EQ(EAI_FAMILY, getnameinfo(&other, sizeof other, host, sizeof host, nullptr, 0, 0));
    sockaddr_in tooSmall{};
    tooSmall.sin_family = AF_INET;
    tooSmall.sin_addr.s_addr = inet_addr("10.0.0.11");
    // A 5-byte host buffer cannot hold "pc11.corp.example" plus its terminator, so the call fails
    // with WSAEFAULT instead of truncating.
    EXPECT_EQ(WSAEFAULT, getnameinfo(reinterpret_cast<const sockaddr*>(&tooSmall), sizeof tooSmall,
                                     host, 5, nullptr, 0, NI_NAMEREQD));
    EXPECT_EQ(0, WSACleanup());
}

TEST(LabNetwork, NameInfoLooksUpForManyThreadsAtOnce) {
    LabBuilder lab;
    for (int i = 1; i <= 32; ++i) {
        lab.Host("10.0.1." + std::to_string(i), "HOST" + std::to_string(i));
    }
    lab.NetworkJson("lookupDelayMs", "50");
    lab.Write();
    WSADATA data;
    ASSERT_EQ(0, WSAStartup(MAKEWORD(1, 1), &data));
    std::vector<std::string> names(32);
    auto start = std::chrono::steady_clock::now();
    {
        // The jthreads join when this scope ends, so the time measured below covers every lookup.
        std::vector<std::jthread> threads;
        for (int i = 0; i < 32; ++i) {
            // Each thread writes only its own element of names, so the threads need no lock.
            threads.emplace_back([i, &names] {
                std::string address = "10.0.1." + std::to_string(i + 1);
                NameInfo(address.c_str(), names[static_cast<std::size_t>(i)]);
            });
        }
    }
    // 32 look-ups of 50 ms one after the other would take 1.6 s.
    EXPECT_LT(MillisecondsSince(start), 1000);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ("HOST" + std::to_string(i + 1), names[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(0, WSACleanup());
}

TEST(LabNetwork, AMissingLabFolderIsAnEmptyNetworkThatSaysSo) {
    // Sets the variable for the test and restores the outer value when it goes out of scope.
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", "/before");
    {
        LabBuilder lab;
        lab.Write();
        // While the builder lives, XDG_CONFIG_HOME points at its own config folder.
        EXPECT_EQ(lab.ConfigHome(), std::getenv("XDG_CONFIG_HOME"));
        std::string missing = lab.Root() + "/nowhere";
        testsupport::ScopedEnv elsewhere("QUILLMARK_LAB", missing);
        // Drops what the lab had read, so the next call reads the environment variable just set.
        lab::test::Reset();
        DWORD open = 0;
        std::vector<DWORD> codes;
        // A lab folder that does not exist is not an error: the root opens with NO_ERROR, holds
        // nothing, and the complaint says why.
        EXPECT_TRUE(Enumerate(nullptr, open, codes).empty());
        EXPECT_EQ(static_cast<DWORD>(NO_ERROR), open);
        EXPECT_EQ(missing + ": the lab folder does not exist; the network is empty",
                  lab::test::LastComplaint());
    }
    // The builder puts back what it found.
    EXPECT_STREQ("/before", std::getenv("XDG_CONFIG_HOME"));
}

// Exported with default visibility so that GetProcAddress on the program's own module can find it;
// the 42 is checked below.
extern "C" __attribute__((visibility("default"))) int QuillmarkLabExportedForTest() {
    return 42;
}

// The computer name comes from gethostname, cut at the first dot, upper-cased and limited to
// MAX_COMPUTERNAME_LENGTH characters, e.g. "build.example" gives "BUILD".
TEST(LabSystem, ThisComputerAndThisProgram) {
    LabBuilder lab;
    lab.Write();
    char name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = sizeof name;
    ASSERT_TRUE(GetComputerNameA(name, &size));
    char host[256] = {};
    // Passing one byte less than the zeroed buffer keeps a terminator even if the name fills it.
    gethostname(host, sizeof host - 1);
    std::string expected;
    for (char* c = host; *c != '\0' && *c != '.' && expected.size() < MAX_COMPUTERNAME_LENGTH;
         ++c) {
        expected.push_back(static_cast<char>(toupper(static_cast<unsigned char>(*c))));
    }
    EXPECT_EQ(expected, std::string(name, size));

    // Description files are UTF-8; the program's texts are Windows-1252.
    lab.Local("ADMINISTRATIONPC01")
        .NetworkJson("environment", "{\"Work\": \"C:\\\\Work\", \"Caf\xc3\xa9\": \"Jos\\u00e9\"}");
    lab.Write();
    size = 4;
    EXPECT_FALSE(GetComputerNameA(name, &size));
    // A 4-byte buffer is too small, and size reports what is needed: 15 characters plus the
    // terminator, 16.
    EXPECT_EQ(16u, size);
    size = sizeof name;
    ASSERT_TRUE(GetComputerNameA(name, &size));
    EXPECT_EQ("ADMINISTRATIONP", std::string(name, size));

    char out[64];
    // Unknown variables and a lone % are kept literally, and the return counts the terminator.
    DWORD needed = ExpandEnvironmentStringsA("%WORK%\\%NoSuchVariable%\\%", out, sizeof out);
    EXPECT_STREQ("C:\\Work\\%NoSuchVariable%\\%", out);
    EXPECT_EQ(std::strlen(out) + 1, needed);
    // With too small a buffer the call still returns the size it needs.
    EXPECT_EQ(needed, ExpandEnvironmentStringsA("%WORK%\\%NoSuchVariable%\\%", out, 2));
    ExpandEnvironmentStringsA("%Caf\xe9%", out, sizeof out);
    EXPECT_STREQ("Jos\xe9", out);

    // Through void (*)(): the generic function pointer type, as Windows code casts FARPROC.
    auto f = reinterpret_cast<int (*)()>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA(nullptr), "QuillmarkLabExportedForTest")));
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(42, f());
    EXPECT_EQ(nullptr, GetProcAddress(GetModuleHandleA(nullptr), "NoSuchFunction"));

    char buf[32];
    // An unknown message number gives 0 and ERROR_MR_MID_NOT_FOUND, while number 5 gives the
    // access-denied text ending in CR LF.
    EXPECT_EQ(0u, FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 999999, 0, buf, sizeof buf,
                                 nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND), GetLastError());
    ASSERT_NE(0u,
              FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, 0, buf, sizeof buf, nullptr));
    EXPECT_STREQ("Access is denied.\r\n", buf);
}
