/*
 * Keeps a table of records of nullable text values with one cursor, a pending edit buffer and a
 * list of observers. Insert or Append opens the buffer, and SetValue and Value work on it until
 * Post stores it or Cancel drops it; otherwise they address the record under the cursor. Every
 * change to stored records is bracketed by NotifyChanging and NotifyChanged, both silent while
 * controls are disabled.
 */
#include "DataSetDfx.h"

#include "StrUtilsDfx.h"

#include <algorithm>
#include <stdexcept>

void TDfxDataSet::AddField(TFieldDef field) {
    if (FActive) {
        throw std::logic_error("Cannot add a field to an open data set");
    }
    FFields.push_back(std::move(field));
}

// Scans linearly and returns the first field whose name matches without regard to case.
int TDfxDataSet::FindField(const std::string& name) const {
    for (std::size_t i = 0; i < FFields.size(); ++i) {
        if (DfxSameText(FFields[i].Name, name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Records kept from before Close survive; Open only moves the cursor to the first one.
void TDfxDataSet::Open() {
    NotifyChanging(TDataSetChange::Reset, -1);
    FActive = true;
    First();
    NotifyChanged(TDataSetChange::Reset, -1);
}

void TDfxDataSet::Close() {
    NotifyChanging(TDataSetChange::Reset, -1);
    FActive = false;
    FAppending = false;
    NotifyChanged(TDataSetChange::Reset, -1);
}

void TDfxDataSet::First() {
    FCursor = 0;
}

void TDfxDataSet::Next() {
    if (FCursor < RecordCount()) {
        ++FCursor;
    }
}

bool TDfxDataSet::Eof() const {
    return FCursor >= RecordCount();
}

// With 5 records, MoveTo(-3) lands on 0 and MoveTo(99) on 5, where Eof holds.
void TDfxDataSet::MoveTo(int record) {
    FCursor = std::clamp(record, 0, RecordCount());
}

// At Eof a shared static null comes back whatever the field; otherwise a bad field index throws
// through at().
const TDfxDataSet::TValue& TDfxDataSet::Value(int field) const {
    static const TValue null;
    if (FAppending) {
        return FEditBuffer.at(static_cast<std::size_t>(field));
    }
    if (Eof()) {
        return null;
    }
    return RecordValue(FCursor, field);
}

const TDfxDataSet::TValue& TDfxDataSet::RecordValue(int record, int field) const {
    return FRecords.at(static_cast<std::size_t>(record)).at(static_cast<std::size_t>(field));
}

// A String field with Size 5 keeps "abcde" of "abcdefgh", counted in bytes. At Eof outside an
// append the value is dropped, and edits to the buffer send no notifications.
void TDfxDataSet::SetValue(int field, TValue value) {
    const TFieldDef& def = Field(field);
    if (value && def.Kind == TFieldKind::String && def.Size > 0 &&
        value->size() > static_cast<std::size_t>(def.Size)) {
        value->resize(
            static_cast<std::size_t>(def.Size)); // longer texts are cut to the field's size
    }
    if (FAppending) {
        FEditBuffer[static_cast<std::size_t>(field)] = std::move(value);
    } else if (!Eof()) {
        NotifyChanging(TDataSetChange::Update, FCursor);
        FRecords[static_cast<std::size_t>(FCursor)][static_cast<std::size_t>(field)] =
            std::move(value);
        NotifyChanged(TDataSetChange::Update, FCursor);
    }
}

// Post clamps FInsertAt again, so records deleted before it cannot make the position overrun.
void TDfxDataSet::Append() {
    Insert();
    FInsertAt = RecordCount();
}

void TDfxDataSet::Insert() {
    if (!FActive) {
        throw std::logic_error("Dataset must be Active");
    }
    // Any earlier pending record is discarded.
    FEditBuffer.assign(FFields.size(), std::nullopt);
    FAppending = true;
    FInsertAt = std::min(FCursor, RecordCount());
}

void TDfxDataSet::Post() {
    if (!FAppending) {
        return;
    }
    // AutoInc fields take the next counter value whatever was set. EmptyTable does not reset the
    // counter, so after three posts the next is 4 even in an emptied table.
    for (std::size_t i = 0; i < FFields.size(); ++i) {
        if (FFields[i].Kind == TFieldKind::AutoInc) {
            FEditBuffer[i] = std::to_string(FNextAutoInc++);
        }
    }
    const int at = std::min(FInsertAt, RecordCount());
    NotifyChanging(TDataSetChange::Insert, at);
    FRecords.insert(FRecords.begin() + at, std::move(FEditBuffer));
    FEditBuffer.clear();
    FAppending = false;
    FCursor = at;
    NotifyChanged(TDataSetChange::Insert, at);
}

void TDfxDataSet::Cancel() {
    FEditBuffer.clear();
    FAppending = false;
}

void TDfxDataSet::EmptyTable() {
    NotifyChanging(TDataSetChange::Reset, -1);
    FRecords.clear();
    Cancel();
    FCursor = 0;
    NotifyChanged(TDataSetChange::Reset, -1);
}

// The cursor keeps its index, which is now the following record, or Eof when the last one was
// deleted.
void TDfxDataSet::Delete() {
    if (Eof()) {
        return;
    }
    const int at = FCursor;
    NotifyChanging(TDataSetChange::Delete, at);
    FRecords.erase(FRecords.begin() + at);
    NotifyChanged(TDataSetChange::Delete, at);
}

void TDfxDataSet::DisableControls() {
    // Disables nest and only the first one notifies. It calls observers directly because
    // NotifyChanging already sees the raised count and stays silent.
    if (FControlsDisabled++ == 0) {
        // Views see an empty table from now on.
        for (IDfxDataSetObserver* observer : FObservers) {
            observer->DataSetChanging(TDataSetChange::Reset, -1);
            observer->DataSetChanged(TDataSetChange::Reset, -1);
        }
    }
}

void TDfxDataSet::EnableControls() {
    // An unmatched Enable at zero is ignored.
    if (FControlsDisabled > 0 && --FControlsDisabled == 0) {
        NotifyChanging(TDataSetChange::Reset, -1);
        NotifyChanged(TDataSetChange::Reset, -1);
    }
}

TDfxDataSet::~TDfxDataSet() {
    for (IDfxDataSetObserver* observer : FObservers) {
        observer->DataSetDestroyed();
    }
}

// Duplicates are ignored, so each observer hears each change once.
void TDfxDataSet::AttachObserver(IDfxDataSetObserver* observer) {
    if (std::find(FObservers.begin(), FObservers.end(), observer) == FObservers.end()) {
        FObservers.push_back(observer);
    }
}

void TDfxDataSet::DetachObserver(IDfxDataSetObserver* observer) {
    std::erase(FObservers, observer);
}

void TDfxDataSet::NotifyChanging(TDataSetChange change, int record) {
    if (ControlsDisabled()) {
        return;
    }
    for (IDfxDataSetObserver* observer : FObservers) {
        observer->DataSetChanging(change, record);
    }
}

void TDfxDataSet::NotifyChanged(TDataSetChange change, int record) {
    if (ControlsDisabled()) {
        return;
    }
    for (IDfxDataSetObserver* observer : FObservers) {
        observer->DataSetChanged(change, record);
    }
}
