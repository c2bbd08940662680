#include "BenchLab.h"

#include "platform/LabTest.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace bench {

BenchLab::BenchLab() {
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
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir_, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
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
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string BackupMachineName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "PC%04d", i);
    return name;
}

void WriteBackupNetwork(const BenchLab& lab, int machines, int favorites) {
    std::string names;
    std::string accounts;
    for (int i = 0; i < machines; ++i) {
        const std::string name = BackupMachineName(i);
        const std::string sid = "S-1-5-21-1-2-3-" + std::to_string(2000 + i);
        const std::string user = "user" + std::to_string(i);
        names += std::string(i ? ", \"" : "\"") + name + "\"";
        accounts += std::string(i ? ",\n" : "") + "{\"domain\": \"NORTHWIND\", \"name\": \"" +
                    user + "\", \"sid\": \"" + sid + "\"}";
        const std::string base = "machines/" + name;
        lab.Write(base + "/HKLM.reg",
                  "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows "
                  "NT\\CurrentVersion\\Winlogon]\r\n"
                  "\"DefaultUserName\"=\"" +
                      user +
                      "\"\r\n\"DefaultDomainName\"=\"NORTHWIND\"\r\n\r\n"
                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows "
                      "NT\\CurrentVersion\\ProfileList\\" +
                      sid + "]\r\n\r\n");
        lab.Write(base + "/HKU.reg",
                  "REGEDIT4\r\n\r\n[HKEY_USERS\\" + sid +
                      "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell "
                      "Folders]\r\n"
                      "\"Favorites\"=\"C:\\\\Favorites\"\r\n\r\n");
        for (int f = 0; f < favorites; ++f) {
            lab.Write(base + "/C/Favorites/" + (f < favorites / 2 ? "Links/" : "") + "Site" +
                          std::to_string(f) + ".url",
                      "[InternetShortcut]\r\nURL=http://example.invalid/\r\n");
        }
    }
    lab.Write("network.json",
              "{\"localMachine\": \"ADMINPC\", \"providers\": [{\"name\": \"Microsoft Windows "
              "Network\", \"domains\": [{\"name\": \"NORTHWIND\", \"machines\": [" +
                  names + "]}]}],\n\"accounts\": [" + accounts + "]}\n");
}

} // namespace bench
