/*
 * Builds a throwaway lab under the system temporary folder for the benchmarks and tears it down
 * again. The constructor creates a uniquely named folder, sets the environment and resets the lab
 * test state. The destructor restores owner permissions, deletes the tree and resets the state
 * again. Write puts raw bytes at a path under the lab root. WriteMachine and WriteNetwork use
 * Write to author the per-machine REGEDIT4 files and network.json.
 */
#include "BenchLab.h"

#include "platform/LabTest.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace bench {

namespace {

// A .reg text's quoted string: backslashes and quotes escaped.
std::string RegText(const std::string& text) {
    // Each backslash or quote gets a backslash put before it: C:\Docs becomes C:\\Docs, and a
    // quote becomes backslash-quote.
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

} // namespace

std::string BenchUser(int user) {
    return "user" + std::to_string(user);
}

// BenchSid(3) ends in -2003; only the last part varies, as 2000 plus the user number.
std::string BenchSid(int user) {
    return "S-1-5-21-1844237615-1256008271-3217446829-" + std::to_string(2000 + user);
}

void BenchLab::WriteMachine(const std::string& name, int user, const std::string& favorites) const {
    const std::string sid = BenchSid(user);
    // REGEDIT4 value data doubles its backslashes but key names in brackets do not, hence
    // C:\\\\WINDOWS here and single separators in the key paths; every line ends in CRLF.
    Write(
        "machines/" + name + "/HKLM.reg",
        "REGEDIT4\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\r\n"
        "\"SystemRoot\"=\"C:\\\\WINDOWS\"\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon]\r\n"
        "\"DefaultUserName\"=\"" +
            BenchUser(user) +
            "\"\r\n\"DefaultDomainName\"=\"NORTHWIND\"\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\" +
            sid +
            "]\r\n"
            "\"ProfileImagePath\"=\"%SystemDrive%\\\\Documents and Settings\\\\" +
            BenchUser(user) +
            "\"\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\"
            "Environment]\r\n"
            "\"windir\"=\"%SystemRoot%\"\r\n"
            "\"ComSpec\"=\"%SystemRoot%\\\\system32\\\\cmd.exe\"\r\n\r\n");
    // The user's SID names both the user's hive key and its _Classes key; the Favorites value goes
    // through RegText because it is value data.
    Write("machines/" + name + "/HKU.reg",
          "REGEDIT4\r\n\r\n[HKEY_USERS\\.DEFAULT]\r\n\r\n[HKEY_USERS\\S-1-5-18]\r\n\r\n"
          "[HKEY_USERS\\" +
              sid +
              "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders]\r\n"
              "\"Favorites\"=\"" +
              RegText(favorites) + "\"\r\n\r\n[HKEY_USERS\\" + sid + "_Classes]\r\n\r\n");
}

void BenchLab::WriteNetwork(const std::vector<std::string>& machines, int users) const {
    std::string names;
    for (const std::string& m : machines) {
        // Machines A and B give "A", "B": a comma goes before every name but the first.
        names += (names.empty() ? "\"" : ", \"") + m + "\"";
    }
    std::string accounts;
    for (int i = 0; i < users; ++i) {
        // With users equal to 0, the accounts array is left empty.
        accounts += std::string(i ? ",\n" : "") + "{\"domain\": \"NORTHWIND\", \"name\": \"" +
                    BenchUser(i) + "\", \"sid\": \"" + BenchSid(i) + "\"}";
    }
    Write("network.json",
          "{\"localMachine\": \"ADMINPC\", \"providers\": [{\"name\": \"Microsoft Windows "
          "Network\", \"domains\": [{\"name\": \"NORTHWIND\", \"machines\": [" +
              names + "]}]}],\n\"accounts\": [" + accounts + "]}\n");
}

BenchLab::BenchLab() {
    // mkdtemp replaces the trailing XXXXXX in place with a unique suffix, so the string must be
    // writable and must end in exactly six X.
    std::string pattern = (fs::temp_directory_path() / "quillmark-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    dir_ = pattern;
    root_ = dir_ + "/lab";
    fs::create_directories(root_ + "/machines");
    fs::create_directories(dir_ + "/config");
    setenv("QUILLMARK_LAB", root_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    lab::test::Reset();
}

BenchLab::~BenchLab() {
    // The error_code overloads keep the destructor from throwing; a failure just stops the walk or
    // leaves files behind.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir_, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        // Symlinks are skipped so that permissions reach no target outside the folder; owner_all
        // is added so that entries made read-only can still be removed.
        if (!it->is_symlink()) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
    }
    fs::remove_all(dir_, ec);
    lab::test::Reset();
}

void BenchLab::Write(const std::string& relative, const std::string& bytes) const {
    fs::path path = fs::path(root_) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Binary mode keeps the CRLF line ends byte for byte, and trunc replaces any earlier content.
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace bench
