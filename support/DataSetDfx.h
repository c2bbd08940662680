// A small in-memory table with a cursor: fields by name and index, records of
// text values (or null), first/next/end, append, insert and post. Lists and
// grids exchange their rows through it; data-aware views follow its changes as
// observers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class TFieldKind { String, Integer, AutoInc, Boolean, Memo, Blob };

struct TFieldDef {
    std::string Name;
    std::string DisplayName; // "" : the name
    int DisplayWidth = 10;   // in characters
    TFieldKind Kind = TFieldKind::String;
    int Size = 0; // a String field's longest text; 0: no limit

    bool IsLargeObject() const { return Kind == TFieldKind::Memo || Kind == TFieldKind::Blob; }
    bool IsNumeric() const { return Kind == TFieldKind::Integer || Kind == TFieldKind::AutoInc; }
    const std::string& Label() const { return DisplayName.empty() ? Name : DisplayName; }
};

// What changed: one record inserted, deleted or changed at an index, or the
// whole table (emptied, opened, closed, or views let follow again).
enum class TDataSetChange { Insert, Delete, Update, Reset };

// A view of the table: told before and after each change, so that it never
// reads records in between.
class IDfxDataSetObserver {
public:
    virtual void DataSetChanging(TDataSetChange change, int record) = 0;
    virtual void DataSetChanged(TDataSetChange change, int record) = 0;
    // The table goes: the view lets go of it and never calls it again.
    virtual void DataSetDestroyed() {}

protected:
    ~IDfxDataSetObserver() = default;
};

class TDfxDataSet final {
public:
    using TValue = std::optional<std::string>; // nullopt: null

    TDfxDataSet() = default;
    // Tells its views, which may outlive it (a window's table goes before the
    // grid its base class holds).
    ~TDfxDataSet();
    // Its views hold on to this very table.
    TDfxDataSet(const TDfxDataSet&) = delete;
    TDfxDataSet& operator=(const TDfxDataSet&) = delete;

    void AddField(TFieldDef field);
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    const TFieldDef& Field(int index) const { return FFields.at(static_cast<std::size_t>(index)); }
    // The field's index, found without regard to case; -1 when there is none.
    int FindField(const std::string& name) const;

    bool Active() const { return FActive; }
    void Open();
    void Close();

    int RecordCount() const { return static_cast<int>(FRecords.size()); }
    void First();
    void Next();
    bool Eof() const;
    int RecNo() const { return FCursor; }
    // Moves the cursor to a record (RecordCount(): past the last).
    void MoveTo(int record);
    // The current record's value (the record being appended between Append and Post).
    const TValue& Value(int field) const;
    void SetValue(int field, TValue value);
    // Any record's value, without moving the cursor.
    const TValue& RecordValue(int record, int field) const;

    // A new record: Append places it after the last one, Insert before the
    // current one (after the last at the end); Post stores it there.
    void Append();
    void Insert();
    void Post();
    void Cancel();
    void EmptyTable();
    void Delete(); // the current record

    // A data-aware view is detached from the table while controls are disabled:
    // told of a reset when the first disable comes (ControlsDisabled() then holds,
    // and the view shows no records) and when the last enable goes, and of
    // nothing in between.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FControlsDisabled > 0; }

    void AttachObserver(IDfxDataSetObserver* observer);
    void DetachObserver(IDfxDataSetObserver* observer);

private:
    void NotifyChanging(TDataSetChange change, int record);
    void NotifyChanged(TDataSetChange change, int record);

    std::vector<TFieldDef> FFields;
    std::vector<std::vector<TValue>> FRecords;
    std::vector<TValue> FEditBuffer;
    bool FAppending = false;
    int FInsertAt = 0; // where Post stores the new record
    bool FActive = false;
    int FCursor = 0;
    int64_t FNextAutoInc = 1;
    int FControlsDisabled = 0;
    std::vector<IDfxDataSetObserver*> FObservers;
};
