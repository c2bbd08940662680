// The table of the IP range scan's grid, filled with rows for a test: ID,
// Provider, Domain, Machine; a null pointer leaves a value null.
#pragma once

#include "support/DataSetDfx.h"

#include <string>
#include <vector>

namespace testsupport {

inline void FillMachineTable(TDfxDataSet& ds, const std::vector<std::vector<const char*>>& rows) {
    ds.AddField({"ID", "", 10, TFieldKind::AutoInc});
    ds.AddField({"ProviderName", "Provider", 20, TFieldKind::String, 60});
    ds.AddField({"DomainName", "Domain", 20, TFieldKind::String, 60});
    ds.AddField({"MachineName", "Machine", 20, TFieldKind::String, 60});
    ds.Open();
    for (const auto& row : rows) {
        ds.Append();
        for (std::size_t f = 0; f < row.size(); ++f) {
            if (row[f] != nullptr) {
                ds.SetValue(static_cast<int>(f) + 1, std::string(row[f]));
            }
        }
        ds.Post();
    }
}

} // namespace testsupport
