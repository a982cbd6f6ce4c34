/*
 * Implements the dataset cursor, its fields and its edit cycle. Open lets the derived DoOpen
 * declare columns through AddField and fill the record store; a forward-only dataset instead reads
 * one row at a time through DoFetch into walk_, recycling the previous row's storage through
 * spare_. Fields read through CurrentValueRef, which picks the peeked row, the row being
 * calculated, the edit buffer or the current row, with stored values served from a one-row cache.
 * Edit and Append copy a row into buffer_, Post hands it to DoPost and stores it, and Cancel drops
 * it. Each step fires its Before/After events and emits stateChanged or dataChanged.
 */
#include "platform/db/DataSet.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>

TDataSet::TDataSet(QObject* parent) : QObject(parent) {}

TDataSet::~TDataSet() = default;

void TDataSet::CheckActive() const
{
    // Each navigation, search and edit entry point begins here, so a closed dataset throws
    // EDatabaseError rather than reading empty storage.
    if (!Active())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
}

void TDataSet::Open()
{
    // Opening twice is a no-op. BeforeOpen fires only when the dataset really opens, before
    // anything is cleared.
    if (Active())
        return;
    Fire(BeforeOpen);
    records_.clear();
    walk_.clear();
    buffer_.clear();
    InvalidateCache();
    // Keep the field objects of earlier opens (and their display settings): a
    // data field of the same name is reused by AddField.
    for (auto& f : fields_)
        f->index_ = -1;
    // A failing DoOpen leaves no partial rows behind. The state is still dsInactive, so the
    // dataset stays closed.
    try {
        DoOpen();
    } catch (...) {
        records_.clear();
        walk_.clear();
        throw;
    }
    // AddField placed the result's columns first, in order; data fields of an
    // earlier result that this one lacks are dropped, calculated ones follow.
    fields_.erase(std::remove_if(fields_.begin(), fields_.end(),
                                 [](const auto& f) { return !f->Calculated() && f->index_ < 0; }),
                  fields_.end());
    // Renumbering makes each field's index_ equal its position, which is also its column in every
    // record; calculated fields get theirs only here.
    for (size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->index_ = int(i);
    // Column numbers may have changed, so values cached under the old numbering must not be
    // served.
    InvalidateCache();
    records_.SetWidth(int(fields_.size()));
    // Calculated columns are filled only after the width is set, because the handler writes into
    // those columns of each stored row.
    CalculateStoredRows();
    records_.Squeeze();
    state_ = TDataSetState::dsBrowse;
    modified_ = false;
    bof_ = true;
    eof_ = records_.empty();
    // AfterScroll is fired explicitly just below, after AfterOpen, so no scroll events are fired
    // here.
    SetCursor(records_.empty() ? -1 : 0, false);
    if (forwardOnly_) {
        // Nothing is read until a row is asked for: a dataset opened and
        // never walked holds no active statement.
        fetchPending_ = true;
        rowsRead_ = 0;
        // eof_ stays false until a fetch finds the source empty, because nothing has been read
        // yet.
        eof_ = false;
    }
    Fire(AfterOpen);
    Fire(AfterScroll);
    emit stateChanged();
    emit dataChanged();
}

void TDataSet::Close()
{
    if (!Active())
        return;
    Fire(BeforeClose);
    // DoClose runs while the rows and fields are still present. Field objects survive closing, so
    // their settings carry over to the next Open.
    DoClose();
    records_.clear();
    walk_.clear();
    spare_.clear();
    InvalidateCache();
    buffer_.clear();
    cur_ = -1;
    // A closed dataset reports both Eof and Bof.
    eof_ = bof_ = true;
    fetchPending_ = false;
    rowsRead_ = 0;
    state_ = TDataSetState::dsInactive;
    modified_ = false;
    Fire(AfterClose);
    emit stateChanged();
    emit dataChanged();
}

void TDataSet::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    // A forward-only source cannot be reread in place, so it is closed and reopened with the full
    // event sequence.
    if (forwardOnly_) {
        Close();
        Open();
        return;
    }
    const int pos = cur_;
    records_.clear();
    InvalidateCache();
    // Forcing dsInactive makes Open proceed without Close, so DoClose, BeforeClose and AfterClose
    // do not run on a refresh.
    state_ = TDataSetState::dsInactive;
    Open();
    // The old position is clamped to the new row count: row 7 with only 5 rows now lands on row 4.
    // Open already fired AfterScroll for row 0, so scroll events fire a second time here.
    if (!records_.empty())
        SetCursor(std::min(pos, int(records_.size()) - 1), true);
}

TField* TDataSet::FindField(const QString& name) const
{
    // Pages look fields up by name for every row, mostly spelt as the
    // statement spells them: an exact match is looked for first.
    for (const auto& f : fields_)
        if ((f->index_ >= 0 || f->Calculated()) && f->FieldName() == name)
            return f.get();
    // Case folds one code unit to one, so names of other lengths never match.
    for (const auto& f : fields_)
        if ((f->index_ >= 0 || f->Calculated()) && f->FieldName().size() == name.size() &&
            f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField& TDataSet::FieldByName(const QString& name) const
{
    if (TField* f = FindField(name))
        return *f;
    throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
}

QStringList TDataSet::FieldNames() const
{
    QStringList out;
    for (const auto& f : fields_)
        out << f->FieldName();
    return out;
}

// Names in displayOrder_ that no longer resolve are skipped. A field named twice, for example in
// two casings, is listed once, and every remaining field follows in dataset order.
std::vector<TField*> TDataSet::DisplayFields() const
{
    std::vector<TField*> out;
    for (const QString& name : displayOrder_)
        if (TField* f = FindField(name); f && std::find(out.begin(), out.end(), f) == out.end())
            out.push_back(f);
    for (const auto& f : fields_)
        if (std::find(out.begin(), out.end(), f.get()) == out.end())
            out.push_back(f.get());
    return out;
}

int TDataSet::DisplayIndex(const TField& field) const
{
    const auto all = DisplayFields();
    const auto it = std::find(all.begin(), all.end(), &field);
    return it == all.end() ? -1 : int(it - all.begin());
}

void TDataSet::SetDisplayIndex(TField& field, int index)
{
    auto all = DisplayFields();
    const auto it = std::find(all.begin(), all.end(), &field);
    if (it == all.end())
        return;
    all.erase(it);
    // The index is clamped to the list after removal. With A,B,C,D, moving D to 1 gives A,D,B,C,
    // and to 99 puts it last.
    all.insert(all.begin() + std::clamp(index, 0, int(all.size())), &field);
    // The whole order is rewritten, so every field present now gets an explicit place by name.
    displayOrder_.clear();
    for (const TField* f : all)
        displayOrder_ << f->FieldName();
}

TField& TDataSet::AddField(const QString& name, TFieldType type, int size)
{
    for (auto& f : fields_) {
        // A stale data field of the same name, compared case-insensitively, is revived instead of
        // replaced, keeping its settings. It takes the result's spelling of the name.
        if (!f->Calculated() && f->index_ < 0 && f->FieldName().compare(name, Qt::CaseInsensitive) == 0) {
            f->type_ = type;
            f->size_ = size;
            f->name_ = name;
            // order counts the data fields already added for this result. The revived field still
            // has index_ -1, so it does not count itself.
            int order = 0;
            for (auto& g : fields_)
                if (!g->Calculated() && g->index_ >= 0)
                    ++order;
            f->index_ = order;
            // Move it behind the data fields already added, so records line up.
            auto it = std::find_if(fields_.begin(), fields_.end(), [&](const auto& p) { return p.get() == f.get(); });
            auto obj = std::move(*it);
            fields_.erase(it);
            // Data fields stay in result order ahead of stale and calculated ones. Example: A(0),
            // b(-1), C calculated, then AddField("B") gives A, B(1), C.
            fields_.insert(fields_.begin() + order, std::move(obj));
            return *fields_[size_t(order)];
        }
    }
    int order = 0;
    for (auto& g : fields_)
        if (!g->Calculated() && g->index_ >= 0)
            ++order;
    auto field = std::make_unique<TField>(this, name, type, size);
    field->index_ = order;
    // A new field is inserted after the data fields added so far, ahead of stale and calculated
    // ones, so positions match record columns.
    fields_.insert(fields_.begin() + order, std::move(field));
    return *fields_[size_t(order)];
}

TField& TDataSet::AddCalcField(const QString& name, TFieldType type, int size)
{
    // Calculated fields may only be declared while closed, because the next Open assigns their
    // column numbers and record widths.
    if (Active())
        throw EDatabaseError(QStringLiteral("%1: Cannot add a field to an open dataset").arg(objectName()));
    auto field = std::make_unique<TField>(this, name, type, size, TFieldKind::fkCalculated);
    fields_.push_back(std::move(field));
    return *fields_.back();
}

void TDataSet::ClearFields()
{
    // Calculated fields stay because the dataset itself declares them; only fields from a result
    // are dropped.
    fields_.erase(std::remove_if(fields_.begin(), fields_.end(), [](const auto& f) { return !f->Calculated(); }),
                  fields_.end());
}

void TDataSet::CalculateFields(Record& rec)
{
    // Without a handler or a calculated field, the row is left untouched.
    if (!OnCalcFields)
        return;
    bool any = false;
    for (const auto& f : fields_)
        any = any || f->Calculated();
    if (!any)
        return;
    // The handler reads and writes the row through the fields, so point the
    // buffer at it for the duration.
    // The row is moved in and out rather than copied: opening a large result
    // calculates every row.
    Record saved = std::move(buffer_);
    const TDataSetState savedState = state_;
    buffer_ = std::move(rec);
    // The row is widened to the full field count before the handler writes calculated columns past
    // the data columns.
    buffer_.resize(fields_.size());
    for (const auto& f : fields_)
        if (f->Calculated())
            buffer_[size_t(f->index_)] = QVariant();
    calculating_ = true;
    try {
        OnCalcFields(*this);
    } catch (...) {
        calculating_ = false;
        rec = std::move(buffer_);
        buffer_ = std::move(saved);
        state_ = savedState;
        throw;
    }
    calculating_ = false;
    rec = std::move(buffer_);
    buffer_ = std::move(saved);
    // The state is restored in case the handler changed it.
    state_ = savedState;
}

void TDataSet::CalculateStoredRows()
{
    if (!OnCalcFields || records_.empty())
        return;
    std::vector<int> calculated;
    for (const auto& f : fields_)
        if (f->Calculated())
            calculated.push_back(f->index_);
    if (calculated.empty())
        return;
    // The handler reads and writes the stored row through the fields.
    struct Fim {
        TDataSet& d;
        ~Fim()
        {
            d.calculating_ = false;
            d.calcRow_ = -1;
            d.InvalidateCache();
        }
    } fim{*this};
    for (size_t r = 0; r < records_.size(); ++r) {
        for (int c : calculated)
            if (!records_.IsNull(r, c))
                records_.SetValue(r, c, QVariant());
        // The cache is dropped for each row because calcRow_ changes, and the handler reads that
        // row through StoredValue.
        InvalidateCache();
        calcRow_ = qint64(r);
        calculating_ = true;
        OnCalcFields(*this);
    }
}

void TDataSet::ShareRowsOf(const TDataSet& source, const std::vector<int>& sourceColumns)
{
    // The cache is dropped because the values it held came from the old store.
    records_.ShareColumns(source.records_, sourceColumns);
    InvalidateCache();
}

void TDataSet::ReplaceRecords(std::vector<Record> rows, int current)
{
    CheckActive();
    // An unposted edit is discarded without Cancel events, because its row is about to disappear.
    if (InEditMode()) {
        buffer_.clear();
        state_ = TDataSetState::dsBrowse;
        modified_ = false;
        emit stateChanged();
    }
    records_.clear();
    InvalidateCache();
    records_.SetWidth(int(fields_.size()));
    records_.reserve(rows.size());
    for (auto& rec : rows) {
        rec.resize(fields_.size());
        records_.push_back(rec);
    }
    // The caller's rows are released before the calculated fields are filled, rather than at the
    // end of the call.
    rows = {};
    CalculateStoredRows();
    records_.Squeeze();
    bof_ = true;
    eof_ = records_.empty();
    // The requested row is clamped into range, and scroll events fire because the current row
    // changed.
    SetCursor(records_.empty() ? -1 : std::clamp(current, 0, int(records_.size()) - 1), true);
}

QVariant TDataSet::CurrentValue(int i) const
{
    const QVariant* v = CurrentValueRef(i);
    return v ? *v : QVariant();
}

const QVariant* TDataSet::StoredValue(size_t row, int col) const
{
    // Out-of-range rows or columns give null rather than throwing.
    if (row >= records_.size() || col >= records_.Width())
        return nullptr;
    // Moving to another row makes every cached value stale by taking a new stamp instead of
    // clearing the cache.
    if (cacheRow_ != qint64(row)) {
        if (cache_.size() != size_t(records_.Width())) {
            cache_.assign(size_t(records_.Width()), QVariant());
            cacheStamp_.assign(size_t(records_.Width()), 0);
        }
        // A new stamp marks every cached value stale at once.
        if (++stamp_ == 0) {
            std::fill(cacheStamp_.begin(), cacheStamp_.end(), 0);
            stamp_ = 1;
        }
        cacheRow_ = qint64(row);
    }
    // A cell is read from the store only on first access for the current stamp; later reads return
    // the cached copy.
    if (cacheStamp_[size_t(col)] != stamp_) {
        records_.ValueInto(row, col, cache_[size_t(col)]);
        cacheStamp_[size_t(col)] = stamp_;
    }
    return &cache_[size_t(col)];
}

const QVariant* TDataSet::HeldValue(size_t row, int col) const
{
    // A forward-only dataset keeps only its current row in walk_, so the store is bypassed.
    if (!forwardOnly_)
        return StoredValue(row, col);
    if (row >= walk_.size())
        return nullptr;
    const Record& r = walk_[row];
    return size_t(col) < r.size() ? &r[size_t(col)] : nullptr;
}

const QVariant* TDataSet::CurrentValueRef(int i) const
{
    if (i < 0)
        return nullptr;
    // The first forward-only row is read lazily here. This is skipped during calculation, because
    // FetchNext itself calculates the row before it is current.
    if (fetchPending_ && !calculating_)
        FetchFirst();
    // A peeked row takes priority over the edit buffer and the current row, but not during a
    // calculation, whose row must be the one the handler sees.
    if (peek_ >= 0 && !calculating_) {
        if (size_t(peek_) >= HeldRows())
            return nullptr;
        return HeldValue(size_t(peek_), i);
    }
    if (calculating_ && calcRow_ >= 0)
        return StoredValue(size_t(calcRow_), i);
    // A calculation outside a stored row reads the row held in buffer_ by CalculateFields; editing
    // reads the unposted buffer.
    if (calculating_ || InEditMode())
        return size_t(i) < buffer_.size() ? &buffer_[size_t(i)] : nullptr;
    if (cur_ < 0 || size_t(cur_) >= HeldRows())
        return nullptr;
    return HeldValue(size_t(cur_), i);
}

qint64 TDataSet::StoredRow() const
{
    // Forward-only rows live in walk_, not the store, so there is never a stored row to report.
    if (forwardOnly_)
        return -1;
    qint64 row = cur_;
    if (peek_ >= 0 && !calculating_)
        row = peek_;
    else if (calculating_)
        row = calcRow_;
    else if (InEditMode())
        return -1;
    return row >= 0 && size_t(row) < records_.size() ? row : -1;
}

void TDataSet::SetCurrentValue(int i, const QVariant& v)
{
    // Handler writes during CalculateStoredRows go straight into the store and mark nothing as
    // modified.
    if (calculating_ && calcRow_ >= 0) {
        records_.SetValue(size_t(calcRow_), i, v);
        InvalidateCache();
        return;
    }
    if (calculating_) {
        buffer_[size_t(i)] = v;
        return;
    }
    // Writes outside a calculation require Edit or Append first.
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        throw EDatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()));
    buffer_[size_t(i)] = v;
    // modified_ decides whether CheckBrowseMode posts or cancels.
    modified_ = true;
    emit dataChanged();
}

// Internal moves pass false to change the row without BeforeScroll, AfterScroll or dataChanged.
void TDataSet::SetCursor(int index, bool fireScroll)
{
    if (fireScroll)
        Fire(BeforeScroll);
    cur_ = index;
    if (fireScroll) {
        Fire(AfterScroll);
        emit dataChanged();
    }
}

void TDataSet::First()
{
    CheckActive();
    CheckBrowseMode();
    if (forwardOnly_) {
        // First right after opening just reads row one.
        if (fetchPending_) {
            fetchPending_ = false;
            // After a single row has been read, the current row is already the first, so no rewind
            // is needed; more rows than that force DoRewind and a fresh read.
            FetchNext(true);
        } else if (rowsRead_ > 1) {
            // The rows behind the cursor are gone: read them again.
            DoRewind();
            rowsRead_ = 0;
            walk_.clear();
            cur_ = -1;
            FetchNext(true);
        } else {
            // No pending fetch and at most one row read: either the first row is current or the
            // source was empty.
            eof_ = walk_.empty();
        }
        bof_ = true;
        return;
    }
    SetCursor(records_.empty() ? -1 : 0, true);
    bof_ = true;
    eof_ = records_.empty();
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    if (forwardOnly_) {
        FetchFirst();
        // Every remaining row is read with scroll events; at the end FetchNext leaves the last row
        // current.
        while (!eof_ && FetchNext(true)) {
        }
        eof_ = true;
        bof_ = walk_.empty();
        return;
    }
    SetCursor(int(records_.size()) - 1, true);
    eof_ = true;
    bof_ = records_.empty();
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

int TDataSet::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseMode();
    if (forwardOnly_) {
        // Moving back is impossible forward-only and throws, and a distance of 0 reads nothing.
        if (distance < 0)
            CheckCanGoBack();
        FetchFirst();
        if (walk_.empty()) {
            eof_ = bof_ = true;
            return 0;
        }
        int moved = 0;
        // Reading stops at the source's end, so the return value may be smaller than the distance.
        while (moved < distance && FetchNext(true))
            ++moved;
        if (moved > 0)
            bof_ = false;
        return moved;
    }
    if (records_.empty()) {
        eof_ = bof_ = true;
        return 0;
    }
    const int last = int(records_.size()) - 1;
    int target = cur_ + distance;
    eof_ = bof_ = false;
    // The target is clamped to the rows: with 10 rows, current row 3 and MoveBy(20), the target is
    // 9, Eof is set and 6 is returned.
    if (target > last) {
        target = last;
        eof_ = true;
    } else if (target < 0) {
        target = 0;
        bof_ = true;
    }
    const int moved = target - cur_;
    // Scroll events fire only when the row actually changes.
    if (moved != 0)
        SetCursor(target, true);
    return moved;
}

void TDataSet::SetRecNo(int n)
{
    CheckActive();
    CheckBrowseMode();
    if (forwardOnly_) {
        // Forward-only RecNo is the count of rows read, so reaching row n reads n minus atual more
        // rows.
        const int atual = RecNo();
        if (n < atual)
            CheckCanGoBack();
        if (n > atual)
            MoveBy(n - atual);
        return;
    }
    // A number outside 1..RecordCount is ignored without an error.
    if (n < 1 || n > int(records_.size()))
        return;
    SetCursor(n - 1, true);
    eof_ = bof_ = false;
}

bool TDataSet::RowMatches(size_t row, const std::vector<int>& idx, const QVariantList& values,
                          TLocateOptions opt) const
{
    for (size_t k = 0; k < idx.size(); ++k) {
        const TField& f = *fields_[size_t(idx[k])];
        const QVariant have = records_.Value(row, idx[k]);
        // A key with no value in the list is treated as null, and null matches only a null or
        // invalid stored value.
        const QVariant want = k < size_t(values.size()) ? values[int(k)] : QVariant();
        if (!want.isValid() || want.isNull()) {
            if (have.isValid() && !have.isNull())
                return false;
            continue;
        }
        if (!have.isValid() || have.isNull())
            return false;
        // Text fields, and any stored string, compare as strings: case-insensitively with
        // loCaseInsensitive, and as a prefix with loPartialKey.
        if (IsTextType(f.DataType()) || have.typeId() == QMetaType::QString) {
            const QString a = have.toString();
            const QString b = want.toString();
            const Qt::CaseSensitivity cs = (opt & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (opt & loPartialKey) {
                if (!a.startsWith(b, cs))
                    return false;
            } else if (a.compare(b, cs) != 0) {
                return false;
            }
        } else {
            QVariant w;
            try {
                // The wanted value is converted by the field's Coerce; a conversion that throws
                // counts as no match rather than an error.
                w = f.Coerce(want);
            } catch (const Exception&) {
                return false;
            }
            // Float and date fields compare as doubles, booleans as bools, and every other type as
            // 64-bit integers.
            if (f.DataType() == TFieldType::ftFloat || IsDateType(f.DataType())) {
                if (have.toDouble() != w.toDouble())
                    return false;
            } else if (f.DataType() == TFieldType::ftBoolean) {
                if (have.toBool() != w.toBool())
                    return false;
            } else if (have.toLongLong() != w.toLongLong()) {
                return false;
            }
        }
    }
    return true;
}

bool TDataSet::Locate(const QString& keyFields, const QVariantList& values, TLocateOptions options)
{
    CheckActive();
    CheckBrowseMode();
    // Searching scans the stored rows, which a forward-only dataset lacks, so it throws.
    CheckCanGoBack();
    std::vector<int> idx;
    // Names are split on ";", trimmed and empty parts skipped. An unknown name throws through
    // FieldByName before any row is scanned.
    for (const QString& n : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        idx.push_back(FieldByName(n.trimmed()).index_);
    for (size_t r = 0; r < records_.size(); ++r) {
        if (RowMatches(r, idx, values, options)) {
            // The first matching row wins. A failed search leaves the cursor and flags unchanged.
            SetCursor(int(r), true);
            eof_ = bof_ = false;
            return true;
        }
    }
    return false;
}

QVariant TDataSet::Lookup(const QString& keyFields, const QVariantList& values, const QString& resultField)
{
    CheckActive();
    CheckCanGoBack();
    std::vector<int> idx;
    for (const QString& n : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        idx.push_back(FieldByName(n.trimmed()).index_);
    // Lookup never moves the cursor or fires events, and always matches exactly and
    // case-sensitively (options 0).
    const int res = FieldByName(resultField).index_;
    for (size_t r = 0; r < records_.size(); ++r)
        if (RowMatches(r, idx, values, 0))
            return records_.Value(r, res);
    return {};
}

void TDataSet::CheckBrowseMode()
{
    if (InEditMode()) {
        // A modified buffer is posted, which may throw from BeforePost or DoPost; an untouched
        // buffer is cancelled.
        if (modified_)
            Post();
        else
            Cancel();
    }
}

void TDataSet::Edit()
{
    CheckActive();
    CheckCanGoBack();
    if (InEditMode())
        return;
    // Editing an empty dataset starts an append instead.
    if (records_.empty()) {
        Append();
        return;
    }
    Fire(BeforeEdit);
    // The buffer is a copy of the current row, so the stored row stays unchanged until Post.
    buffer_ = records_.Row(size_t(cur_));
    state_ = TDataSetState::dsEdit;
    modified_ = false;
    Fire(AfterEdit);
    emit stateChanged();
}

void TDataSet::Append()
{
    CheckActive();
    CheckCanGoBack();
    CheckBrowseMode();
    Fire(BeforeInsert);
    buffer_.assign(fields_.size(), QVariant());
    // Rows are always added at the end; Insert is the same operation.
    insertAt_ = int(records_.size());
    state_ = TDataSetState::dsInsert;
    modified_ = false;
    try {
        Fire(OnNewRecord);
    } catch (...) {
        state_ = TDataSetState::dsBrowse;
        buffer_.clear();
        emit stateChanged();
        throw;
    }
    Fire(AfterInsert);
    emit stateChanged();
    emit dataChanged();
}

void TDataSet::Post()
{
    CheckActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        return;
    Fire(BeforePost);  // an EAbort here leaves the row in edit
    const bool inserting = state_ == TDataSetState::dsInsert;
    // The buffer is copied, so a throwing CalculateFields or DoPost leaves the edit in place to
    // retry or cancel.
    Record rec = buffer_;
    CalculateFields(rec);
    if (inserting) {
        // DoPost runs before the store changes and may alter rec, for example to set a generated
        // key, which is then what gets stored.
        DoPost(Record(), rec, true);
        // The insert position is clamped to the current row count before the row is stored, and
        // the new row becomes current.
        const int at = std::clamp(insertAt_, 0, int(records_.size()));
        records_.insert(size_t(at), rec);
        cur_ = at;
    } else {
        DoPost(records_.Row(size_t(cur_)), rec, false);
        records_.SetRow(size_t(cur_), rec);
    }
    InvalidateCache();
    buffer_.clear();
    state_ = TDataSetState::dsBrowse;
    modified_ = false;
    eof_ = bof_ = false;
    Fire(AfterPost);
    emit stateChanged();
    emit dataChanged();
}

void TDataSet::Cancel()
{
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        return;
    // Cancel outside edit or insert mode is a no-op and fires nothing.
    Fire(BeforeCancel);
    buffer_.clear();
    state_ = TDataSetState::dsBrowse;
    modified_ = false;
    Fire(AfterCancel);
    emit stateChanged();
    emit dataChanged();
}

void TDataSet::Delete()
{
    CheckActive();
    CheckCanGoBack();
    // Deleting an unposted insert just discards it.
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (records_.empty())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(objectName()));
    Fire(BeforeDelete);
    // DoDelete runs first, so if it throws the row stays in the store.
    DoDelete(records_.Row(size_t(cur_)));
    records_.erase(size_t(cur_));
    InvalidateCache();
    state_ = TDataSetState::dsBrowse;
    buffer_.clear();
    modified_ = false;
    // The cursor stays at the same index, or moves to the new last row: deleting row 4 of 5 makes
    // row 3 current, and deleting the only row leaves -1.
    if (cur_ >= int(records_.size()))
        cur_ = int(records_.size()) - 1;
    eof_ = records_.empty();
    bof_ = records_.empty();
    Fire(AfterDelete);
    Fire(AfterScroll);
    emit stateChanged();
    emit dataChanged();
}

void TDataSet::EnableControls()
{
    // Each DisableControls needs one EnableControls. dataChanged is emitted only when the count
    // returns to zero, and extra calls are ignored.
    if (disabled_ > 0 && --disabled_ == 0)
        emit dataChanged();
}

bool TDataSet::Eof() const
{
    // These queries trigger the pending first read, so a fresh forward-only dataset reports on its
    // real first row.
    FetchFirst();
    return eof_;
}

bool TDataSet::Bof() const
{
    FetchFirst();
    return bof_;
}

bool TDataSet::IsEmpty() const
{
    FetchFirst();
    return HeldRows() == 0;
}

int TDataSet::RecordCount() const
{
    FetchFirst();
    // Forward-only datasets count only the rows read so far.
    return forwardOnly_ ? rowsRead_ : int(records_.size());
}

int TDataSet::RecNo() const
{
    FetchFirst();
    if (HeldRows() == 0)
        return 0;
    return forwardOnly_ ? rowsRead_ : cur_ + 1;
}

void TDataSet::SetForwardOnly(bool b)
{
    if (b == forwardOnly_)
        return;
    // The cursor kind is fixed while open, because Open decides whether rows go to the store or to
    // the walk.
    if (Active())
        throw EDatabaseError(QStringLiteral("%1: Cannot change the cursor of an open dataset").arg(objectName()));
    forwardOnly_ = b;
}

bool TDataSet::DoFetch(Record&)
{
    // Without an override, a forward-only dataset behaves as empty.
    return false;
}

void TDataSet::DoRewind() {}

void TDataSet::CheckCanGoBack() const
{
    if (forwardOnly_)
        throw EDatabaseError(QStringLiteral("%1: Operation not allowed on a unidirectional dataset").arg(objectName()));
}

void TDataSet::FetchFirst() const
{
    if (!fetchPending_ || state_ == TDataSetState::dsInactive)
        return;
    // Reading the first row is not a change the caller sees: the dataset
    // stands on it as it would have from opening.
    auto* self = const_cast<TDataSet*>(this);
    self->fetchPending_ = false;
    self->FetchNext(false);
}

bool TDataSet::FetchNext(bool fireScroll)
{
    // A walk reads every row into the storage of the row before last: a
    // long communication would otherwise build and free one record, and a
    // string for every text, per row.
    Record row = std::move(spare_);
    spare_.clear();
    bool read = false;
    // A failing read leaves the dataset at Eof and rethrows.
    try {
        read = DoFetch(row);
    } catch (...) {
        eof_ = true;
        throw;
    }
    if (!read) {
        eof_ = true;
        // Only a source that was empty from the start drops the current row; otherwise the last
        // row read stays current.
        if (rowsRead_ == 0) {
            walk_.clear();
            cur_ = -1;
            bof_ = true;
        }
        return false;
    }
    row.resize(fields_.size());
    // Calculated fields are filled before BeforeScroll, so handlers see the complete new row.
    CalculateFields(row);
    if (fireScroll)
        Fire(BeforeScroll);
    walk_.resize(1);
    // walk_ holds one row. The row it replaces becomes spare_, whose storage the next DoFetch
    // reuses; on the first read it is an empty record.
    spare_ = std::move(walk_[0]);
    walk_[0] = std::move(row);
    cur_ = 0;
    ++rowsRead_;
    eof_ = false;
    // Bof holds only while the first row read is current.
    bof_ = rowsRead_ == 1;
    if (fireScroll) {
        Fire(AfterScroll);
        emit dataChanged();
    }
    return true;
}
