// Resolving the logged-on user's Favorites folder: four registry connections and
// up to three account look-ups per machine, with the machines' hives already parsed.
// A second set of machines stores the folder as %USERPROFILE%\Favorites, as
// Windows does, which also resolves the profile folder through the executable's
// exported DfxGetProfileImagePath and the machine's environment.
#include "BenchLab.h"

#include "engine/RegistryDfx.h"
#include "engine/ShellFolderDfx.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

constexpr int kMachines = 1000;

// Machines PC0000... keep a plain path, PU0000... a path in %USERPROFILE%.
enum class TFavorites { Plain, InProfile };

std::string Name(int i, TFavorites kind) {
    char buf[16];
    std::snprintf(buf, sizeof buf, kind == TFavorites::Plain ? "PC%04d" : "PU%04d", i);
    return buf;
}

std::string Sid(int i) {
    return "S-1-5-21-1844237615-1256008271-3217446829-" + std::to_string(2000 + i);
}

std::string Hklm(int i) {
    std::string user = "user" + std::to_string(i);
    return "REGEDIT4\r\n\r\n"
           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\r\n"
           "\"SystemRoot\"=\"C:\\\\WINDOWS\"\r\n\r\n"
           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon]\r\n"
           "\"DefaultUserName\"=\"" +
           user +
           "\"\r\n\"DefaultDomainName\"=\"NORTHWIND\"\r\n\r\n"
           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\" +
           Sid(i) +
           "]\r\n"
           "\"ProfileImagePath\"=\"%SystemDrive%\\\\Documents and Settings\\\\" +
           user +
           "\"\r\n\r\n"
           "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\"
           "Environment]\r\n"
           "\"windir\"=\"%SystemRoot%\"\r\n"
           "\"ComSpec\"=\"%SystemRoot%\\\\system32\\\\cmd.exe\"\r\n\r\n";
}

std::string Hku(int i, TFavorites kind) {
    std::string favorites = kind == TFavorites::Plain ? "C:\\\\Documents and Settings\\\\user" +
                                                            std::to_string(i) + "\\\\Favorites"
                                                      : "%USERPROFILE%\\\\Favorites";
    return "REGEDIT4\r\n\r\n[HKEY_USERS\\.DEFAULT]\r\n\r\n[HKEY_USERS\\S-1-5-18]\r\n\r\n"
           "[HKEY_USERS\\" +
           Sid(i) +
           "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders]\r\n"
           "\"Favorites\"=\"" +
           favorites +
           "\"\r\n\r\n"
           "[HKEY_USERS\\" +
           Sid(i) + "_Classes]\r\n\r\n";
}

struct Network {
    bench::BenchLab lab;
    Network() {
        std::string machines;
        std::string accounts;
        for (int i = 0; i < kMachines; ++i) {
            std::string user = "user" + std::to_string(i);
            accounts += std::string(i ? ",\n" : "") + "{\"domain\": \"NORTHWIND\", \"name\": \"" +
                        user + "\", \"sid\": \"" + Sid(i) + "\"}";
            for (TFavorites kind : {TFavorites::Plain, TFavorites::InProfile}) {
                std::string name = Name(i, kind);
                machines += (machines.empty() ? "\"" : ", \"") + name + "\"";
                lab.Write("machines/" + name + "/HKLM.reg", Hklm(i));
                lab.Write("machines/" + name + "/HKU.reg", Hku(i, kind));
                lab.Write("machines/" + name + "/C/Documents and Settings/" + user +
                              "/Favorites/a.url",
                          "x");
            }
        }
        lab.Write("network.json", "{\"localMachine\": \"ADMINPC\", \"providers\": [{\"name\": "
                                  "\"Microsoft Windows Network\", "
                                  "\"domains\": [{\"name\": \"NORTHWIND\", \"machines\": [" +
                                      machines +
                                      "]}]}],\n"
                                      "\"accounts\": [" +
                                      accounts + "]}\n");
        InitLocalMachineName();
        for (int i = 0; i < kMachines; ++i) {
            // parses every hive once
            Resolve(i, TFavorites::Plain);
            Resolve(i, TFavorites::InProfile);
        }
    }
    static void Resolve(int i, TFavorites kind) {
        std::string path;
        if (!DfxGetShellFolderPath(Name(i, kind), DFX_FAVORITES_FOLDER, path)) {
            throw std::runtime_error("cannot resolve " + Name(i, kind));
        }
    }
};

Network& Shared() {
    static Network network;
    return network;
}

void BM_ResolveFavoritesOfOneMachine(benchmark::State& state) {
    Shared();
    const auto kind = static_cast<TFavorites>(state.range(0));
    for (auto _ : state) {
        state.counters["median_us"] =
            bench::MedianMicroseconds(5000, [kind] { Network::Resolve(500, kind); });
    }
}
BENCHMARK(BM_ResolveFavoritesOfOneMachine)
    ->ArgName("in_profile")
    ->Arg(static_cast<int>(TFavorites::Plain))
    ->Arg(static_cast<int>(TFavorites::InProfile))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_ResolveFavoritesOf1000Machines(benchmark::State& state) {
    Shared();
    const auto kind = static_cast<TFavorites>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < kMachines; ++i) {
            Network::Resolve(i, kind);
        }
    }
}
BENCHMARK(BM_ResolveFavoritesOf1000Machines)
    ->ArgName("in_profile")
    ->Arg(static_cast<int>(TFavorites::Plain))
    ->Arg(static_cast<int>(TFavorites::InProfile))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

} // namespace

BENCHMARK_MAIN();
