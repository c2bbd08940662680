/*
 * Turns the lab's JSON description files into Network and MachineConfig models, checking every
 * field through Schema so that a bad value fails with its file and line. LoadNetwork reads
 * network.json under LabRoot. LoadMachine finds a machine's folder under machines/ without regard
 * to case and reads its optional machine.json. Parsed files are cached by modification time and
 * size, and machine look-ups are also remembered for kRecheckAfter. All these caches share
 * gModelMutex, which is not held while a description file is read or parsed. Smaller helpers give
 * the local computer's name and turn SID text into binary form.
 */
#include "LabModel.h"

#include "LabError.h"
#include "LabJson.h"
#include "LabState.h"
#include "LabText.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <map>
#include <mutex>

namespace lab {

namespace {

using Kind = JsonValue::Kind;

// Checks the fields of one description file, failing with its name and line.
class Schema {
public:
    explicit Schema(const std::string& file) : file_(file) {}

    // Every schema error leaves through here as a LabError of the form "file:line: message", where
    // the line is that of the value at fault.
    [[noreturn]] void Fail(const JsonValue& at, const std::string& what) const {
        throw LabError(file_ + ":" + std::to_string(at.line) + ": " + what);
    }

    void Expect(const JsonValue& v, Kind kind, const std::string& what) const {
        if (v.kind != kind) {
            Fail(v, what + " must be " + JsonValue::KindName(kind) + ", not " +
                        JsonValue::KindName(v.kind));
        }
    }

    // Each member's name is checked against the allowed names. The first unknown one fails at its
    // value's line, and the message lists the allowed names.
    void Known(const JsonValue& object, std::initializer_list<const char*> names) const {
        for (const auto& [name, value] : object.members) {
            bool known = false;
            std::string list;
            for (const char* n : names) {
                known = known || name == n;
                list += list.empty() ? "" : ", ";
                list += n;
            }
            if (!known) {
                Fail(value, "unknown field \"" + name + "\" (fields here: " + list + ")");
            }
        }
    }

    // A missing optional field and an empty string both give "", so callers cannot tell them
    // apart. A missing required field fails at the line of the enclosing object.
    std::string Text(const JsonValue& object, const char* name, bool required) const {
        const JsonValue* v = object.Find(name);
        if (v == nullptr) {
            if (required) {
                Fail(object, std::string("the field \"") + name + "\" is missing");
            }
            return {};
        }
        Expect(*v, Kind::String, std::string("\"") + name + "\"");
        return v->text;
    }

    bool Bool(const JsonValue& object, const char* name, bool fallback) const {
        const JsonValue* v = object.Find(name);
        if (v == nullptr) {
            return fallback;
        }
        Expect(*v, Kind::Bool, std::string("\"") + name + "\"");
        return v->boolean;
    }

    // Both bounds are inclusive, and a field that is present must be of integer kind.
    int64_t Int(const JsonValue& object, const char* name, int64_t fallback, int64_t low,
                int64_t high) const {
        const JsonValue* v = object.Find(name);
        if (v == nullptr) {
            return fallback;
        }
        Expect(*v, Kind::Integer, std::string("\"") + name + "\"");
        if (v->integer < low || v->integer > high) {
            Fail(*v, std::string("\"") + name + "\" must lie between " + std::to_string(low) +
                         " and " + std::to_string(high));
        }
        return v->integer;
    }

    // Returns nullptr when the field is absent, so callers can skip their loop; a present field
    // that is not an array fails.
    const JsonValue* List(const JsonValue& object, const char* name) const {
        const JsonValue* v = object.Find(name);
        if (v != nullptr) {
            Expect(*v, Kind::Array, std::string("\"") + name + "\"");
        }
        return v;
    }

    void CheckMachineName(const JsonValue& at, const std::string& name) const {
        if (!IsMachineName(name)) {
            Fail(at, "\"" + name +
                         "\" is not a machine name: it must not be empty, \".\" or \"..\", nor "
                         "hold a control character or any of \\ / : * ? \" < > |");
        }
    }

    // A name that Windows would accept as a domain or provider name.
    void CheckName(const JsonValue& at, const std::string& name, const char* what) const {
        // Only empty names, control bytes and the two slashes are refused; bytes from 128 up pass,
        // so Windows-1252 letters beyond ASCII are accepted.
        if (name.empty()) {
            Fail(at, std::string("a ") + what + " name must not be empty");
        }
        for (unsigned char c : name) {
            if (c < 32 || c == '\\' || c == '/') {
                Fail(at, std::string("the ") + what + " name \"" + name +
                             "\" holds a backslash, slash or control character");
            }
        }
    }

private:
    const std::string& file_;
};

// An absent field means 0. Any value a DWORD can hold is accepted, from 0 to 0xFFFFFFFF.
DWORD ErrorCode(const Schema& schema, const JsonValue& object, const char* name) {
    return static_cast<DWORD>(schema.Int(object, name, 0, 0, 0xFFFFFFFFLL));
}

bool ParseAddress(std::string_view text, uint32_t& address) {
    uint32_t parts[4];
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        std::size_t end = i < 3 ? text.find('.', start) : text.size();
        if (end == std::string_view::npos || end == start || end - start > 3) {
            return false;
        }
        // With at most three digits, v stays below 1000 and cannot overflow before the 255 check.
        uint32_t v = 0;
        for (std::size_t k = start; k < end; ++k) {
            if (text[k] < '0' || text[k] > '9') {
                return false;
            }
            v = v * 10 + static_cast<uint32_t>(text[k] - '0');
        }
        if (v > 255) {
            return false;
        }
        parts[i] = v;
        start = end + 1;
    }
    // in_addr holds the first octet in its lowest byte (network order on little-endian).
    address = parts[0] | (parts[1] << 8) | (parts[2] << 16) | (parts[3] << 24);
    return true;
}

// Names are matched exactly, case included, and an unknown one fails with every accepted name
// listed. Fail does not return, so no return is needed after the loop.
SID_NAME_USE AccountType(const Schema& schema, const JsonValue& at, const std::string& text) {
    static constexpr std::pair<const char*, SID_NAME_USE> kTypes[] = {
        {"user", SidTypeUser},
        {"group", SidTypeGroup},
        {"domain", SidTypeDomain},
        {"alias", SidTypeAlias},
        {"wellKnownGroup", SidTypeWellKnownGroup},
        {"deletedAccount", SidTypeDeletedAccount},
        {"invalid", SidTypeInvalid},
        {"unknown", SidTypeUnknown},
        {"computer", SidTypeComputer},
    };
    std::string list;
    for (const auto& [name, type] : kTypes) {
        if (text == name) {
            return type;
        }
        list += list.empty() ? "" : ", ";
        list += name;
    }
    schema.Fail(at, "unknown account type \"" + text + "\" (types: " + list + ")");
}

} // namespace

// The whole description is checked before anything is returned: the first fault throws and no
// partial Network escapes. Absent sections leave their lists empty.
std::shared_ptr<Network> ParseNetwork(const std::string& bytes, const std::string& file) {
    JsonValue root = ParseJson(bytes, file);
    Schema schema(file);
    schema.Expect(root, Kind::Object, "the description");
    schema.Known(root, {"localMachine", "environment", "openError", "enumError", "providers",
                        "accounts", "hosts", "silentHosts", "lookupDelayMs", "lookupTimeoutMs"});
    auto net = std::make_shared<Network>();
    net->localMachine = schema.Text(root, "localMachine", false);
    // Text gave a non-empty value, so the field exists and Find cannot return nullptr here.
    if (!net->localMachine.empty()) {
        schema.CheckMachineName(*root.Find("localMachine"), net->localMachine);
    }
    net->openError = ErrorCode(schema, root, "openError");
    net->enumError = ErrorCode(schema, root, "enumError");
    if (const JsonValue* env = root.Find("environment")) {
        schema.Expect(*env, Kind::Object, "\"environment\"");
        // Variables are kept in file order, and each value must be a string.
        for (const auto& [name, value] : env->members) {
            schema.Expect(value, Kind::String, "the variable \"" + name + "\"");
            net->environment.emplace_back(name, value.text);
        }
    }
    if (const JsonValue* providers = schema.List(root, "providers")) {
        for (const JsonValue& p : providers->items) {
            schema.Expect(p, Kind::Object, "a provider");
            schema.Known(p, {"name", "openError", "enumError", "domains"});
            Provider provider;
            provider.name = schema.Text(p, "name", true);
            schema.CheckName(p, provider.name, "provider");
            provider.openError = ErrorCode(schema, p, "openError");
            provider.enumError = ErrorCode(schema, p, "enumError");
            if (const JsonValue* domains = schema.List(p, "domains")) {
                for (const JsonValue& d : domains->items) {
                    schema.Expect(d, Kind::Object, "a domain");
                    schema.Known(d, {"name", "openError", "enumError", "machines"});
                    Domain domain;
                    domain.name = schema.Text(d, "name", true);
                    schema.CheckName(d, domain.name, "domain");
                    domain.openError = ErrorCode(schema, d, "openError");
                    domain.enumError = ErrorCode(schema, d, "enumError");
                    if (const JsonValue* machines = schema.List(d, "machines")) {
                        for (const JsonValue& m : machines->items) {
                            schema.Expect(m, Kind::String, "a machine name");
                            schema.CheckMachineName(m, m.text);
                            domain.machines.push_back(m.text);
                        }
                    }
                    provider.domains.push_back(std::move(domain));
                }
            }
            net->providers.push_back(std::move(provider));
        }
    }
    if (const JsonValue* accounts = schema.List(root, "accounts")) {
        for (const JsonValue& a : accounts->items) {
            schema.Expect(a, Kind::Object, "an account");
            schema.Known(a, {"domain", "name", "sid", "type"});
            Account account;
            account.domain = schema.Text(a, "domain", true);
            account.name = schema.Text(a, "name", true);
            std::string sidText = schema.Text(a, "sid", true);
            // The failure points at the line of the "sid" field itself, not at the account object.
            if (!ParseSidText(sidText, account.sid)) {
                schema.Fail(*a.Find("sid"), "\"" + sidText +
                                                "\" is not a SID (S-1-authority-sub-authorities, "
                                                "at most 15 sub-authorities)");
            }
            std::string type = schema.Text(a, "type", false);
            // An absent type, or an empty one, makes the account a user.
            account.type = type.empty() ? SidTypeUser : AccountType(schema, a, type);
            net->accounts.push_back(std::move(account));
        }
    }
    if (const JsonValue* hosts = root.Find("hosts")) {
        schema.Expect(*hosts, Kind::Object, "\"hosts\"");
        // Each member name is an address and its value is the host name. The address is checked
        // first, so a bad address is reported even when the value is not a string.
        for (const auto& [address, name] : hosts->members) {
            uint32_t a = 0;
            if (!ParseAddress(address, a)) {
                schema.Fail(name, "\"" + address + "\" is not an IPv4 address a.b.c.d");
            }
            schema.Expect(name, Kind::String, "the host name of " + address);
            net->hosts.emplace(a, name.text);
        }
    }
    if (const JsonValue* silent = schema.List(root, "silentHosts")) {
        for (const JsonValue& address : silent->items) {
            schema.Expect(address, Kind::String, "a silent host");
            uint32_t a = 0;
            if (!ParseAddress(address.text, a)) {
                schema.Fail(address, "\"" + address.text + "\" is not an IPv4 address a.b.c.d");
            }
            net->silentHosts.insert(a);
        }
    }
    // lookupDelayMs defaults to 0 and must lie in 0..60000; lookupTimeoutMs defaults to 10000 and
    // must lie in 0..600000.
    net->lookupDelayMs = static_cast<DWORD>(schema.Int(root, "lookupDelayMs", 0, 0, 60000));
    net->lookupTimeoutMs =
        static_cast<DWORD>(schema.Int(root, "lookupTimeoutMs", 10000, 0, 600000));
    return net;
}

std::shared_ptr<MachineConfig> ParseMachine(const std::string& bytes, const std::string& file) {
    JsonValue root = ParseJson(bytes, file);
    Schema schema(file);
    schema.Expect(root, Kind::Object, "the description");
    schema.Known(root,
                 {"reachable", "remoteRegistry", "adminShare", "credentials", "domain",
                  "fileDelayMs", "answerDelayMs", "answers", "connectError", "extendedError"});
    auto m = std::make_shared<MachineConfig>();
    m->reachable = schema.Bool(root, "reachable", true);
    m->remoteRegistry = schema.Bool(root, "remoteRegistry", true);
    std::string share = schema.Text(root, "adminShare", false);
    // An absent adminShare gives "" and so full access, the same as "full"; any other text fails
    // at that field.
    if (share == "none") {
        m->adminShare = ShareAccess::None;
    } else if (share == "read") {
        m->adminShare = ShareAccess::Read;
    } else if (share.empty() || share == "full") {
        m->adminShare = ShareAccess::Full;
    } else {
        schema.Fail(*root.Find("adminShare"),
                    "\"adminShare\" must be \"none\", \"read\" or \"full\", not \"" + share + "\"");
    }
    // The mere presence of credentials marks the machine as needing them, and both user and
    // password must then be given.
    if (const JsonValue* creds = root.Find("credentials")) {
        schema.Expect(*creds, Kind::Object, "\"credentials\"");
        schema.Known(*creds, {"user", "password"});
        m->needsCredentials = true;
        m->user = schema.Text(*creds, "user", true);
        m->password = schema.Text(*creds, "password", true);
    }
    m->domain = schema.Text(root, "domain", false);
    m->fileDelayMs = static_cast<DWORD>(schema.Int(root, "fileDelayMs", 0, 0, 60000));
    m->answerDelayMs = static_cast<DWORD>(schema.Int(root, "answerDelayMs", 0, 0, 600000));
    m->answers = schema.Bool(root, "answers", true);
    m->connectError = ErrorCode(schema, root, "connectError");
    m->extendedError = schema.Text(root, "extendedError", false);
    return m;
}

namespace {

// A parsed file kept while its modification time and size stay the same.
template <class T>
struct CacheEntry {
    // -1 with no value marks an entry that was never filled. Lookups also require value to be set,
    // so the stamps alone never match such an entry.
    int64_t mtime = -1;
    int64_t size = -1;
    std::shared_ptr<T> value;
};

// Guards gNetworks, gMachines, gMachineFolders and gRecentMachines.
std::mutex gModelMutex;
std::map<std::string, CacheEntry<Network>> gNetworks;
std::map<std::string, CacheEntry<MachineConfig>> gMachines;

// machines/ listings for case-insensitive look-up of machine folders.
struct FolderListing {
    // The folder's modification time changes when entries are added, removed or renamed, which
    // tells when the names must be read again.
    int64_t mtime = -1;
    std::vector<std::string> names;
};
std::map<std::string, FolderListing> gMachineFolders;

// Machines looked up in the last kRecheckAfter: no need to look at their files again.
constexpr auto kRecheckAfter = std::chrono::milliseconds(50);
struct RecentMachine {
    std::chrono::steady_clock::time_point checked;
    std::shared_ptr<const MachineConfig> machine;
};
// Keyed by lab root and folded machine name. A null result is remembered too, so a missing machine
// is not searched for again within kRecheckAfter.
std::map<std::string, RecentMachine> gRecentMachines;

std::shared_ptr<const MachineConfig> CheckMachine(std::string_view name);

std::string HostName() {
    char buf[256] = {};
    // One byte is held back so the name stays NUL-terminated even when gethostname fills the rest;
    // a failure gives "LOCALHOST".
    if (gethostname(buf, sizeof buf - 1) != 0) {
        return "LOCALHOST";
    }
    std::string name = Upper(buf);
    // Only the first label of a dotted host name is kept, and it is then cut to
    // MAX_COMPUTERNAME_LENGTH characters.
    if (auto dot = name.find('.'); dot != std::string::npos) {
        name.resize(dot);
    }
    if (name.size() > MAX_COMPUTERNAME_LENGTH) {
        name.resize(MAX_COMPUTERNAME_LENGTH);
    }
    return name;
}

// The path with every link on the way followed; "" when it cannot be told.
std::string CanonicalPath(const std::string& path) {
    // Given a null buffer, realpath allocates its result, which is released with free once copied.
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return {};
    }
    std::string canonical = resolved;
    std::free(resolved);
    return canonical;
}

// The folder of a machine, matched without regard to case; empty when none.
std::string MachineFolder(const std::string& root, std::string_view name) {
    std::string machines = root + "/machines";
    std::string exact = machines + "/" + std::string(name);
    struct stat st {};
    // The exact spelling is tried first, so the listing is read only when the case differs.
    if (stat(exact.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return exact;
    }
    int64_t mtime = 0;
    int64_t size = 0;
    if (!FileStamp(machines, mtime, size)) {
        return {};
    }
    std::lock_guard lock(gModelMutex);
    // One listing per machines folder, read again only when that folder's modification time
    // changes. Names come in readdir order, and the first case-insensitive match wins.
    FolderListing& listing = gMachineFolders[machines];
    if (listing.mtime != mtime) {
        listing.names.clear();
        listing.mtime = mtime;
        // A folder that cannot be opened leaves an empty list stamped with the new time, so it is
        // not tried again until that time changes.
        if (DIR* dir = opendir(machines.c_str())) {
            while (dirent* e = readdir(dir)) {
                listing.names.emplace_back(e->d_name);
            }
            closedir(dir);
        }
    }
    for (const std::string& candidate : listing.names) {
        if (EqualsNoCase(candidate, name)) {
            return machines + "/" + candidate;
        }
    }
    return {};
}

// A lab folder that is not there would be a silent empty network: say so.
void CheckLabFolder(const std::string& root) {
    struct stat st {};
    if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        // Only reports through Complain; the caller still goes on with an empty network.
        Complain(root + ": the lab folder does not exist; the network is empty", 0);
    }
}

} // namespace

// Forgets every cached file, listing and recent machine, so the next loads read the disk again.
void ResetModel() {
    std::lock_guard lock(gModelMutex);
    gNetworks.clear();
    gMachines.clear();
    gMachineFolders.clear();
    gRecentMachines.clear();
}

// Returns the name of the first domain, in provider order and then domain order, that lists the
// machine (compared without regard to case), or "" when none does.
std::string Network::DomainOf(std::string_view machine) const {
    for (const Provider& p : providers) {
        for (const Domain& d : p.domains) {
            for (const std::string& m : d.machines) {
                if (EqualsNoCase(m, machine)) {
                    return d.name;
                }
            }
        }
    }
    return {};
}

bool Network::IsDomain(std::string_view name) const {
    for (const Provider& p : providers) {
        for (const Domain& d : p.domains) {
            if (EqualsNoCase(d.name, name)) {
                return true;
            }
        }
    }
    return false;
}

std::string LabRoot() {
    // The environment variable is read on every call, so setting it while running moves the lab at
    // once; only the fallback is fixed.
    const char* env = std::getenv("QUILLMARK_LAB");
    if (env != nullptr && *env != '\0') {
        return env;
    }
    // The executable does not move while it runs: its folder is looked up once.
    static const std::string besideProgram = [] {
        // If the link cannot be read, the program's folder is taken as ".", giving "./lab".
        // readlink writes no NUL, so the length n is used instead.
        char exe[4096] = {};
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        std::string path = n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : std::string(".");
        auto slash = path.rfind('/');
        return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/lab";
    }();
    return besideProgram;
}

bool FileStamp(const std::string& path, int64_t& mtimeNs, int64_t& size) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return false;
    }
    // Nanoseconds since the epoch: 2 seconds and 5 nanoseconds give 2000000005.
    mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    size = st.st_size;
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bytes.clear();
    struct stat st {};
    // The size from fstat is only a hint for reserve. Reading goes on until read returns 0, so a
    // file that grows meanwhile is still read whole.
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    }
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        // Partial bytes may remain in the string, but false tells the caller not to use them.
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0) {
            break;
        }
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    return true;
}

std::shared_ptr<const Network> LoadNetwork() {
    std::string root = LabRoot();
    std::string file = root + "/network.json";
    int64_t mtime = 0;
    int64_t size = 0;
    if (!FileStamp(file, mtime, size)) {
        // One shared empty Network serves every call made while there is no description file.
        static const auto kEmpty = std::make_shared<const Network>();
        CheckLabFolder(root);
        return kEmpty; // a lab without a description is an empty network
    }
    {
        std::lock_guard lock(gModelMutex);
        auto& entry = gNetworks[file];
        // A cached parse is reused only when both the time and the size match the stamp just
        // taken.
        if (entry.value && entry.mtime == mtime && entry.size == size) {
            return entry.value;
        }
    }
    // The lock is released for reading and parsing, so two threads may parse the same file at
    // once, and the one that stores last stays in the cache. A parse error throws before anything
    // is stored.
    std::string bytes;
    if (!ReadWholeFile(file, bytes)) {
        throw LabError(file + ": cannot be read");
    }
    auto net = ParseNetwork(bytes, file);
    std::lock_guard lock(gModelMutex);
    gNetworks[file] = CacheEntry<Network>{mtime, size, net};
    return net;
}

bool IsMachineName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && IsWindowsName(name);
}

std::shared_ptr<const MachineConfig> LoadMachine(std::string_view name) {
    // Joined to the lab's folder below: anything else could name a folder outside it.
    if (!IsMachineName(name)) {
        return nullptr;
    }
    // A walk over a machine's share asks for the machine for every file: what was
    // checked in the last few milliseconds is taken as it is.
    std::string key = LabRoot() + "\n" + Folded(name);
    // The time is taken before the check, so the entry's age counts from before the disk was
    // looked at.
    auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(gModelMutex);
        auto it = gRecentMachines.find(key);
        if (it != gRecentMachines.end() && now - it->second.checked < kRecheckAfter) {
            return it->second.machine;
        }
    }
    // An exception from CheckMachine leaves no recent entry, so the next call checks again.
    auto machine = CheckMachine(name);
    std::lock_guard lock(gModelMutex);
    gRecentMachines[key] = RecentMachine{now, machine};
    return machine;
}

namespace {

std::shared_ptr<const MachineConfig> CheckMachine(std::string_view name) {
    std::string folder = MachineFolder(LabRoot(), name);
    if (folder.empty()) {
        return nullptr;
    }
    std::string file = folder + "/machine.json";
    // FileStamp sets nothing on failure, so -2 remains when there is no machine.json. A
    // folder-only machine is then cached under -2 and kept until a description appears, and -2
    // never equals the -1 of a never-filled entry.
    int64_t mtime = -2;
    int64_t size = -2;
    bool described = FileStamp(file, mtime, size);
    {
        std::lock_guard lock(gModelMutex);
        auto& entry = gMachines[folder];
        if (entry.value && entry.mtime == mtime && entry.size == size) {
            return entry.value;
        }
    }
    std::shared_ptr<MachineConfig> machine;
    if (described) {
        std::string bytes;
        if (!ReadWholeFile(file, bytes)) {
            throw LabError(file + ": cannot be read");
        }
        machine = ParseMachine(bytes, file);
    } else {
        machine = std::make_shared<MachineConfig>(); // a folder alone: a machine that answers
    }
    machine->folder = folder;
    // The name is the folder's last part as spelled on disk, which may differ in case from the
    // name asked for.
    machine->name = folder.substr(folder.rfind('/') + 1);
    machine->canonicalFolder = CanonicalPath(folder);
    // A machine folder that is itself a link would put the machine's drives
    // anywhere on this computer.
    if (machine->canonicalFolder.empty() ||
        machine->canonicalFolder !=
            CanonicalPath(folder.substr(0, folder.rfind('/'))) + "/" + machine->name) {
        // Example: if machines/PC1 links to /tmp/x, realpath gives /tmp/x, which differs from the
        // parent's real path plus "/PC1", so the load fails. Nothing is cached, so every look-up
        // fails the same way.
        throw LabError(folder + ": a machine's folder must be a folder of the lab, not a link");
    }
    std::lock_guard lock(gModelMutex);
    gMachines[folder] = CacheEntry<MachineConfig>{mtime, size, machine};
    return machine;
}

} // namespace

std::string LocalComputerName() {
    std::string declared = LoadNetwork()->localMachine;
    if (declared.empty()) {
        return HostName();
    }
    // A declared name is cut to MAX_COMPUTERNAME_LENGTH before it is upper-cased; without one, the
    // host's own name is used.
    return Upper(declared.size() > MAX_COMPUTERNAME_LENGTH
                     ? declared.substr(0, MAX_COMPUTERNAME_LENGTH)
                     : declared);
}

bool IsLocalComputer(std::string_view name) {
    return EqualsNoCase(name, LocalComputerName());
}

// Accepts "S-" or "s-" followed by dash-separated numbers, each decimal or hexadecimal after a 0x
// prefix. A trailing or doubled dash gives an empty part and fails.
bool ParseSidText(std::string_view text, std::string& sid) {
    if (text.size() < 2 || (text[0] != 'S' && text[0] != 's') || text[1] != '-') {
        return false;
    }
    std::vector<uint64_t> parts;
    std::size_t i = 2;
    while (i <= text.size()) {
        std::size_t end = text.find('-', i);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view part = text.substr(i, end - i);
        // Eighteen characters keep every part within 64 bits: at most 10^18 - 1 in decimal, or 16
        // hex digits after "0x". A bare "0x" is read as decimal and fails on the x.
        if (part.empty() || part.size() > 18) {
            return false;
        }
        uint64_t v = 0;
        int base = 10;
        std::size_t k = 0;
        if (part.size() > 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
            base = 16;
            k = 2;
        }
        for (; k < part.size(); ++k) {
            char c = part[k];
            int d = c >= '0' && c <= '9'                 ? c - '0'
                    : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                         : -1;
            if (d < 0) {
                return false;
            }
            v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        }
        parts.push_back(v);
        i = end + 1;
    }
    // revision, authority, then 0 to 15 sub-authorities of 32 bits
    if (parts.size() < 2 || parts.size() > 17 || parts[0] != 1 || parts[1] >= (1ULL << 48)) {
        return false;
    }
    for (std::size_t k = 2; k < parts.size(); ++k) {
        if (parts[k] > 0xFFFFFFFFULL) {
            return false;
        }
    }
    // Layout: a revision byte, the sub-authority count, six authority bytes, then four bytes per
    // sub-authority. Example: "S-1-5-32-544" gives 16 bytes: 01 02, 00 00 00 00 00 05, 20 00 00
    // 00, 20 02 00 00.
    sid.assign(8 + 4 * (parts.size() - 2), '\0');
    sid[0] = static_cast<char>(parts[0]);
    sid[1] = static_cast<char>(parts.size() - 2);
    for (int b = 0; b < 6; ++b) { // the identifier authority is big-endian
        sid[2 + b] = static_cast<char>((parts[1] >> (8 * (5 - b))) & 0xFF);
    }
    for (std::size_t k = 2; k < parts.size(); ++k) { // sub-authorities are little-endian
        auto v = static_cast<uint32_t>(parts[k]);
        for (int b = 0; b < 4; ++b) {
            sid[8 + 4 * (k - 2) + b] = static_cast<char>((v >> (8 * b)) & 0xFF);
        }
    }
    return true;
}

} // namespace lab
