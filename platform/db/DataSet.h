#pragma once
// The dataset every table, query and client dataset derives from. Rows are
// read into memory when the dataset opens (a static cursor), so no database
// statement stays active between calls; edits go through an edit buffer and are
// written by the derived class when posted.
//
// A forward-only dataset (SetForwardOnly, while closed) keeps only its current
// row: the first is read when something first asks for a row, each Next reads
// one more from the source, and First after the cursor moved on reads the
// source again from its start. It cannot go back, search or be edited.
// RecordCount and RecNo count the rows read so far.
#include "platform/db/Field.h"
#include "platform/db/RecordStore.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;

class TDataSet : public QObject {
    Q_OBJECT
public:
    using Record = std::vector<QVariant>;
    using Event = std::function<void(TDataSet&)>;

    explicit TDataSet(QObject* parent = nullptr);
    ~TDataSet() override;

    void Open();
    void Close();
    bool Active() const { return state_ != TDataSetState::dsInactive; }
    void SetActive(bool a) { a ? Open() : Close(); }
    TDataSetState State() const { return state_; }
    // A row is being edited or inserted and not yet posted.
    bool InEditMode() const { return state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert; }
    // Reads the rows again, keeping the current row by its position.
    void Refresh();

    // Fields
    int FieldCount() const { return int(fields_.size()); }
    TField& Fields(int i) const { return *fields_.at(size_t(i)); }
    TField* FindField(const QString& name) const;
    TField& FieldByName(const QString& name) const;
    QStringList FieldNames() const;
    // The fields in the order grids show them (the dataset's order until a field
    // is moved); moving one shifts the others, as a list insertion does.
    std::vector<TField*> DisplayFields() const;
    int DisplayIndex(const TField& field) const;
    void SetDisplayIndex(TField& field, int index);
    // Declares a calculated field, filled by OnCalcFields for every row.
    TField& AddCalcField(const QString& name, TFieldType type, int size = 0);

    // Navigation
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const;
    int RecordCount() const;
    // 1-based, 0 when there is no current row.
    int RecNo() const;
    void SetRecNo(int n);

    bool ForwardOnly() const { return forwardOnly_; }
    void SetForwardOnly(bool b);

    // Moves to the first row whose fields (names separated by ";") match the values.
    bool Locate(const QString& keyFields, const QVariantList& values, TLocateOptions options = 0);
    bool Locate(const QString& keyField, const QVariant& value, TLocateOptions options = 0)
    {
        return Locate(keyField, QVariantList{value}, options);
    }
    QVariant Lookup(const QString& keyFields, const QVariantList& values, const QString& resultField);

    // Editing
    void Edit();
    void Append();
    void Insert() { Append(); }
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();
    bool Modified() const { return modified_; }

    void DisableControls() { ++disabled_; }
    void EnableControls();
    bool ControlsDisabled() const { return disabled_ > 0; }

    int Tag() const { return tag_; }
    void SetTag(int t) { tag_ = t; }

    Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    Event BeforeScroll, AfterScroll;
    Event BeforeEdit, AfterEdit, BeforeInsert, AfterInsert, OnNewRecord;
    Event BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
    Event OnCalcFields;

    // Fields answer from row `index` (0-based, outside the edit buffer) until
    // EndPeek, so a widget can paint many rows without moving the cursor; no
    // event fires. Calls do not nest.
    void BeginPeek(int index) { peek_ = index; }
    void EndPeek() { peek_ = -1; }

    // Access used by fields: the value of a column in the current record/buffer.
    QVariant CurrentValue(int fieldIndex) const;
    // The same value where the row holds it, valid until the row changes;
    // null when there is none.
    const QVariant* CurrentValueRef(int fieldIndex) const;
    void SetCurrentValue(int fieldIndex, const QVariant& v);
    // The stored row fields answer from (the current, peeked or calculated
    // one), or -1 when they answer from elsewhere or from no row.
    qint64 StoredRow() const;
    const TRecordStore& Store() const { return records_; }

signals:
    // Data-aware widgets follow these.
    void dataChanged();
    void stateChanged();

protected:
    // Derived classes: fill fields (AddField) and rows.
    virtual void DoOpen() = 0;
    virtual void DoClose() {}
    // Write a posted row; oldRecord is empty for an insert. May change newRecord
    // (e.g. to store a generated key).
    virtual void DoPost(const Record& oldRecord, Record& newRecord, bool inserting) = 0;
    virtual void DoDelete(const Record& record) = 0;
    // Forward-only: reads the source's next row into row, which may hold an
    // earlier row: every value is replaced; false at its end.
    virtual bool DoFetch(Record& row);
    // Forward-only: the next DoFetch starts again from the first row.
    virtual void DoRewind();

    TField& AddField(const QString& name, TFieldType type, int size = 0);
    void ClearFields();
    // The rows read at opening (not those of a forward-only walk). Changing
    // them goes through the non-const access, which forgets the values read.
    TRecordStore& Records()
    {
        InvalidateCache();
        return records_;
    }
    const TRecordStore& Records() const { return records_; }
    // Holds the rows of source, with the given columns of it, without
    // copying them (until either changes).
    void ShareRowsOf(const TDataSet& source, const std::vector<int>& sourceColumns);
    int CurrentIndex() const { return cur_; }
    // Number of columns a record holds (data and calculated fields).
    int RecordWidth() const { return int(fields_.size()); }
    void CalculateFields(Record& rec);
    // Puts a new set of rows in place of the current ones (in browse mode),
    // fills their calculated fields and makes the given row current.
    void ReplaceRecords(std::vector<Record> rows, int current = 0);
    void Fire(const Event& e) { if (e) e(*this); }

private:
    void SetCursor(int index, bool fireScroll);
    void CheckActive() const;
    // Forward-only: reads the first row when none was read since opening.
    void FetchFirst() const;
    // Forward-only: makes the source's next row the current one; false (and
    // Eof) at the end, the last row staying current.
    bool FetchNext(bool fireScroll);
    void CheckCanGoBack() const;
    bool RowMatches(size_t row, const std::vector<int>& idx, const QVariantList& values, TLocateOptions opt) const;
    // Rows held: the stored ones, or the forward-only walk's current one.
    size_t HeldRows() const { return forwardOnly_ ? walk_.size() : records_.size(); }
    const QVariant* HeldValue(size_t row, int col) const;
    // A stored value, read into the cache of one row's values.
    const QVariant* StoredValue(size_t row, int col) const;
    void InvalidateCache() const { cacheRow_ = -1; }
    // Fills the calculated fields of every stored row.
    void CalculateStoredRows();

    std::vector<std::unique_ptr<TField>> fields_;
    QStringList displayOrder_;  // field names, once a field was moved
    TRecordStore records_;
    // Forward-only: the current row, when one was read.
    std::vector<Record> walk_;
    Record buffer_;
    // The values of one stored row that fields were given, each read from the
    // store when first asked for (cacheStamp_[i] == stamp_).
    mutable Record cache_;
    mutable std::vector<quint32> cacheStamp_;
    mutable quint32 stamp_ = 0;
    mutable qint64 cacheRow_ = -1;
    // The stored row whose calculated fields are being filled, or -1.
    qint64 calcRow_ = -1;
    int cur_ = -1;
    bool eof_ = true, bof_ = true;
    TDataSetState state_ = TDataSetState::dsInactive;
    bool modified_ = false;
    bool calculating_ = false;
    int disabled_ = 0;
    int tag_ = 0;
    int insertAt_ = -1;
    int peek_ = -1;
    bool forwardOnly_ = false;
    bool fetchPending_ = false;  // forward-only: no row read since opening
    int rowsRead_ = 0;           // forward-only
    // Forward-only: the row before the current one, whose storage the next
    // row is read into.
    Record spare_;
};
