// A lab in a temporary folder for the benchmark programs.
#pragma once

#include <string>

namespace bench {

class BenchLab {
public:
    BenchLab(); // makes the folder and points QUILLMARK_LAB and XDG_CONFIG_HOME into it
    ~BenchLab();
    BenchLab(const BenchLab&) = delete;
    BenchLab& operator=(const BenchLab&) = delete;

    const std::string& Root() const { return root_; }
    void Write(const std::string& relative, const std::string& bytes) const;

private:
    std::string dir_;
    std::string root_;
};

// The name of machine `i` of WriteBackupNetwork: PC0000, PC0001, ...
std::string BackupMachineName(int i);
// A domain NORTHWIND of `machines` machines, each with a logged-on user whose
// Favorites hold `favorites` files (half of them in a subfolder), as a Backup run
// over many machines meets them.
void WriteBackupNetwork(const BenchLab& lab, int machines, int favorites);

// The median of per-call times in microseconds, for goals stated as medians.
template <class F>
double MedianMicroseconds(int calls, F&& call);

} // namespace bench

#include "BenchLab.inl"
