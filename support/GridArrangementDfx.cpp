/*
 * Turns a data set into the rows a grid shows. Arrange computes FOrder, a permutation of record
 * indices sorted by the grouping fields and then the sort field, and cuts it into a tree of
 * groups, each a contiguous run of rows. Lines flattens that tree depth first into header lines
 * and record lines. The free functions edit the list of grouping fields, choose the next sort from
 * a header click and format a group caption.
 */
#include "GridArrangementDfx.h"

#include "StrUtilsDfx.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <numeric>

namespace {

// The sort keys of one field for every record, computed once per arrangement.
struct TKeyColumn {
    bool Numeric = false;
    bool Descending = false;
    std::vector<std::string> Texts;
    std::vector<int64_t> Numbers;

    // Yields -1, 0 or 1 from the precomputed keys, negated when descending, so the comparator
    // never reads the data set.
    int Compare(int a, int b) const {
        const auto ia = static_cast<std::size_t>(a);
        const auto ib = static_cast<std::size_t>(b);
        int c = 0;
        if (Numeric) {
            c = Numbers[ia] < Numbers[ib] ? -1 : Numbers[ia] > Numbers[ib] ? 1 : 0;
        } else {
            c = Texts[ia].compare(Texts[ib]);
            c = c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        return Descending ? -c : c;
    }
};

TKeyColumn MakeKeys(const TDfxDataSet& data, int count, TDfxGridSortField sort) {
    TKeyColumn keys;
    keys.Numeric = data.Field(sort.Field).IsNumeric();
    keys.Descending = sort.Descending;
    for (int r = 0; r < count; ++r) {
        const TDfxDataSet::TValue& value = data.RecordValue(r, sort.Field);
        // Only leading digits are read, so "12abc" sorts as 12, while "+5", a leading space or an
        // out-of-range number keeps the minimum.
        if (keys.Numeric) {
            // Null and text that is no number sort first.
            int64_t n = std::numeric_limits<int64_t>::min();
            if (value) {
                std::from_chars(value->data(), value->data() + value->size(), n);
            }
            keys.Numbers.push_back(n);
        } else {
            // Capitalised copies make text order ignore case, so "apple" comes before "Banana".
            keys.Texts.push_back(DfxUpperCase(DfxGridText(value)));
        }
    }
    return keys;
}

// Cuts the ordered records into groups, level by level (the recursion is as
// deep as there are grouping levels).
struct TGroupSplitter {
    const TDfxDataSet& Data;
    const std::vector<TDfxGridSortField>& Fields;
    const std::vector<TKeyColumn>& Keys; // the grouping levels' first
    const std::vector<int>& Order;
    std::vector<TDfxGridGroup>& Groups;
    std::vector<int>& TopGroups;

    int RecordAt(int row) const { return Order[static_cast<std::size_t>(row)]; }

    // Relies on Order already being sorted by these keys, so equal keys lie together. Rows with
    // keys A, A, B give groups over rows 0-1 and row 2, and each is split again at the next level.
    void Split(int level, int first, int last, int parent) {
        const TKeyColumn& keys = Keys[static_cast<std::size_t>(level)];
        const int field = Fields[static_cast<std::size_t>(level)].Field;
        for (int start = first; start < last;) {
            int end = start + 1;
            // A group is the run of records whose keys compare equal.
            while (end < last && keys.Compare(RecordAt(end), RecordAt(start)) == 0) {
                ++end;
            }
            TDfxGridGroup group;
            group.Level = level;
            group.Parent = parent;
            group.Field = field;
            // The caption shows the first record's own text, not the capitalised key.
            group.Value = DfxGridText(Data.RecordValue(RecordAt(start), field));
            group.FirstRow = start;
            group.RowCount = end - start;
            // The index goes into the sibling list before Groups grows, since push_back may
            // reallocate Groups and leave a reference into a parent's Children dangling.
            std::vector<int>& siblings =
                parent < 0 ? TopGroups : Groups[static_cast<std::size_t>(parent)].Children;
            group.IndexInParent = static_cast<int>(siblings.size());
            const int index = static_cast<int>(Groups.size());
            siblings.push_back(index);
            Groups.push_back(std::move(group));
            if (level + 1 < static_cast<int>(Fields.size())) {
                Split(level + 1, start, end, index);
            }
            start = end;
        }
    }
};

} // namespace

void TDfxGridArrangement::Arrange(const TDfxDataSet& data,
                                  const std::vector<TDfxGridSortField>& groups,
                                  TDfxGridSortField sort) {
    const int count = data.Active() ? data.RecordCount() : 0;
    FOrder.resize(static_cast<std::size_t>(count));
    std::iota(FOrder.begin(), FOrder.end(), 0);
    FGroups.clear();
    FTopGroups.clear();
    FLevels = static_cast<int>(groups.size());
    FSorted = sort.Field >= 0;
    if (count == 0) {
        return;
    }
    // Group keys come first in level order, so Keys[level] in the splitter matches groups[level].
    // The sort key comes last and only orders rows within the deepest groups.
    std::vector<TKeyColumn> keys;
    for (const TDfxGridSortField& g : groups) {
        keys.push_back(MakeKeys(data, count, g));
    }
    if (sort.Field >= 0) {
        keys.push_back(MakeKeys(data, count, sort));
    }
    if (!keys.empty()) {
        // A stable sort keeps table order among records whose keys all tie.
        std::stable_sort(FOrder.begin(), FOrder.end(), [&keys](int a, int b) {
            for (const TKeyColumn& k : keys) {
                if (int c = k.Compare(a, b); c != 0) {
                    return c < 0;
                }
            }
            return false;
        });
    }
    if (FLevels > 0) {
        TGroupSplitter splitter{data, groups, keys, FOrder, FGroups, FTopGroups};
        splitter.Split(0, 0, count, -1);
    }
}

// Row numbers in the lines are positions in FOrder, not record indices. With one level, groups A
// over rows 0-1 and B over row 2 give A at level 0, rows 0 and 1 at level 1, then B and row 2.
std::vector<TDfxGridLine> TDfxGridArrangement::Lines() const {
    std::vector<TDfxGridLine> lines;
    lines.reserve(FOrder.size() + FGroups.size());
    if (FLevels == 0) {
        for (std::size_t row = 0; row < FOrder.size(); ++row) {
            lines.push_back({false, static_cast<int>(row), 0});
        }
        return lines;
    }
    // Depth-first without recursion: a stack of groups still to write, next on top.
    std::vector<int> pending(FTopGroups.rbegin(), FTopGroups.rend());
    while (!pending.empty()) {
        const int index = pending.back();
        pending.pop_back();
        const TDfxGridGroup& group = FGroups[static_cast<std::size_t>(index)];
        lines.push_back({true, index, group.Level});
        if (!group.Children.empty()) {
            // Children are pushed in reverse so the first is written next; only leaf groups list
            // their rows.
            pending.insert(pending.end(), group.Children.rbegin(), group.Children.rend());
            continue;
        }
        for (int row = group.FirstRow; row < group.FirstRow + group.RowCount; ++row) {
            lines.push_back({false, row, group.Level + 1});
        }
    }
    return lines;
}

// When InTableOrder() holds, the new record is appended to the identity order and true is
// returned. Otherwise indices at or above the new one shift up by one, the new record itself is
// not placed, and false is returned.
bool TDfxGridArrangement::RecordInserted(int record) {
    if (InTableOrder()) {
        FOrder.push_back(static_cast<int>(FOrder.size())); // still the table order
        return true;
    }
    for (int& r : FOrder) {
        r += r >= record ? 1 : 0;
    }
    return false;
}

// A field already grouped keeps its direction and moves. In [x, y, z], grouping x at position 2
// removes it, lowers the position to 1 and gives [y, x, z]; positions out of range are clamped.
void DfxGroupByField(std::vector<TDfxGridSortField>& groups, int field, int position) {
    TDfxGridSortField entry{field, false};
    auto it = std::find_if(groups.begin(), groups.end(),
                           [field](const TDfxGridSortField& g) { return g.Field == field; });
    if (it != groups.end()) {
        const int old = static_cast<int>(it - groups.begin());
        entry = *it;
        groups.erase(it);
        if (position > old) {
            --position; // the field's own place has gone
        }
    }
    position = std::clamp(position, 0, static_cast<int>(groups.size()));
    groups.insert(groups.begin() + position, entry);
}

bool DfxUngroupField(std::vector<TDfxGridSortField>& groups, int field) {
    return std::erase_if(groups, [field](const TDfxGridSortField& g) { return g.Field == field; }) >
           0;
}

// Clicking the sorted column flips its direction; any other column starts ascending.
TDfxGridSortField DfxNextSort(TDfxGridSortField current, int clickedField) {
    if (current.Field == clickedField) {
        return {clickedField, !current.Descending};
    }
    return {clickedField, false};
}

// ("City", "Paris", 1) gives "City: Paris (1 record)".
std::string DfxGroupCaption(const std::string& caption, const std::string& value, int rowCount) {
    return caption + ": " + value + " (" + std::to_string(rowCount) +
           (rowCount == 1 ? " record)" : " records)");
}
