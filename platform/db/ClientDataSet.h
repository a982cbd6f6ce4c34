#pragma once
// An in-memory dataset. Its rows come from a provider, from a file of ours or
// from its field definitions (CreateDataSet). Every post and delete is kept in
// a change log until ApplyUpdates hands it to the provider, CancelUpdates
// drops it or MergeChangeLog accepts it. A filter ("FIELD = value" terms with
// AND, OR, NOT and parentheses) narrows the rows shown without touching them.
#include "platform/db/DataSet.h"
#include "platform/db/Provider.h"

#include <QString>
#include <memory>
#include <vector>

struct TFieldDef {
    QString name;
    TFieldType type = TFieldType::ftString;
    int size = 0;
    bool required = false;
};

class TFieldDefs {
public:
    void Add(const QString& name, TFieldType type, int size = 0, bool required = false)
    {
        items_.push_back({name, type, size, required});
    }
    void Clear() { items_.clear(); }
    int Count() const { return int(items_.size()); }
    const TFieldDef& Items(int i) const { return items_.at(size_t(i)); }

private:
    std::vector<TFieldDef> items_;
};

enum class TReconcileAction { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };

class TClientDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TClientDataSet(QObject* parent = nullptr);
    ~TClientDataSet() override;

    TFieldDefs& FieldDefs() { return fieldDefs_; }
    // Opens an empty dataset with the fields of FieldDefs.
    void CreateDataSet();
    // Drops every row and the change log.
    void EmptyDataSet();

    TDataSetProvider* Provider() const { return provider_; }
    void SetProvider(TDataSetProvider* p) { provider_ = p; }

    // A file named here is read at Open (when it exists) and written at Close.
    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& f) { fileName_ = f; }
    // Writes fields, rows and change log; the file is replaced only once it
    // is complete.
    void SaveToFile(const QString& file) const;
    // Raises EDatabaseError on a file that is missing or not one of ours.
    void LoadFromFile(const QString& file);

    // A filter that does not parse raises EDatabaseError when set to apply.
    const QString& Filter() const { return filter_; }
    void SetFilter(const QString& f);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool b);

    // Rows posted, inserted or deleted since the last apply, cancel or merge.
    int ChangeCount() const;
    // Sends the change log to the provider; rows that fail stay in the log and
    // go through OnReconcileError. maxErrors -1: no limit; when more rows fail,
    // nothing is written. Returns the number of failed rows.
    int ApplyUpdates(int maxErrors);
    void CancelUpdates();
    void MergeChangeLog();

    std::function<void(TClientDataSet& dataSet, const EReconcileError& e, TUpdateKind updateKind,
                       TReconcileAction& action)>
        OnReconcileError;

    // A parsed filter expression (used by the parser of the unit).
    struct FilterNode;

protected:
    void DoOpen() override;
    void DoClose() override;
    void DoPost(const Record& oldRecord, Record& newRecord, bool inserting) override;
    void DoDelete(const Record& record) override;

private:
    enum class RowStatus { Unmodified, Modified, Inserted };
    struct Row {
        Record data, original;
        RowStatus status = RowStatus::Unmodified;
        bool deleted = false;
        quint64 stamp = 0;
    };

    void Load(const std::vector<TFieldDef>& defs, std::vector<Row> rows);
    static void ReadFile(const QString& file, std::vector<TFieldDef>& defs, std::vector<Row>& rows);
    int DataFieldCount() const;
    bool Visible(const Row& r) const;
    void Rebuild(int current = 0);
    void CompactRows();
    std::vector<TFieldDef> CurrentDefs() const;

    TFieldDefs fieldDefs_;
    TDataSetProvider* provider_ = nullptr;
    QString fileName_;
    QString filter_;
    bool filtered_ = false;
    std::unique_ptr<FilterNode> parsed_;
    std::vector<Row> rows_;
    std::vector<size_t> shown_;  // row of each visible record
    quint64 stamp_ = 0;
    // Source of the next open: rows handed in by CreateDataSet or LoadFromFile.
    bool pending_ = false;
    std::vector<TFieldDef> pendingDefs_;
    std::vector<Row> pendingRows_;
};
