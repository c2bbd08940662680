// A lab in a temporary folder for the benchmark programs.
#pragma once

#include <string>
#include <vector>

namespace bench {

// The user of a benchmark machine: "user<N>" of domain NORTHWIND, and its SID.
std::string BenchUser(int user);
std::string BenchSid(int user);

class BenchLab {
public:
    BenchLab(); // makes the folder and points QUILLMARK_LAB and XDG_CONFIG_HOME into it
    ~BenchLab();
    BenchLab(const BenchLab&) = delete;
    BenchLab& operator=(const BenchLab&) = delete;

    const std::string& Root() const { return root_; }
    void Write(const std::string& relative, const std::string& bytes) const;
    // A Windows XP machine at which `user` is logged on, its profile under
    // C:\Documents and Settings, its Favorites value `favorites` (a drive path,
    // or one in %USERPROFILE%; REGEDIT4 escaping is done here).
    void WriteMachine(const std::string& name, int user, const std::string& favorites) const;
    // network.json: this computer ADMINPC, the machines in domain NORTHWIND, and
    // the accounts of users 0 to users - 1.
    void WriteNetwork(const std::vector<std::string>& machines, int users) const;

private:
    std::string dir_;
    std::string root_;
};

// The median of per-call times in microseconds, for goals stated as medians.
template <class F>
double MedianMicroseconds(int calls, F&& call);

} // namespace bench

#include "BenchLab.inl"
