/*
 * Implements the in-memory dataset: a row store with a change log, a filter language and a private
 * file format. Each stored Row carries its current record, its pre-edit copy, a status, a deleted
 * flag and a stamp taken from the shared counter stamp_. shown_ maps each visible record of the
 * base dataset to its index in rows_, and every path that changes rows_ or the filter rebuilds it
 * through Rebuild or Load. A filter string is parsed once into a FilterNode tree, whose Resolve
 * caches field lookups before each pass. ApplyUpdates turns the log into deltas ordered by stamp
 * and then folds the provider's results back into the rows.
 */
#include "platform/db/ClientDataSet.h"

#include "platform/db/SqlDataSet.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Files.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cstring>

namespace {

// An invalid QVariant counts as null as well, so a record shorter than the field list also reads
// as null.
bool IsNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

}  // namespace

// ---- filter expressions --------------------------------------------------------

struct TClientDataSet::FilterNode {
    // And, Or and Not use args; Compare uses op and literal; IsNull and NotNull use only the
    // field.
    enum class Kind { And, Or, Not, Compare, IsNull, NotNull };
    Kind kind = Kind::Compare;
    std::vector<std::unique_ptr<FilterNode>> args;
    QString field;
    QString op;
    QVariant literal;  // QString for quoted texts, double for numbers, bool for True/False
    // The field compared, looked up once before each pass over the rows.
    mutable const TField* target = nullptr;

    // Called before every pass so Eval does not look each field up by name once per row; an
    // unknown field name raises here, before any row is tested.
    void Resolve(const TClientDataSet& ds) const
    {
        target = field.isEmpty() ? nullptr : &ds.FieldByName(field);
        for (const auto& a : args)
            a->Resolve(ds);
    }
    bool Eval(const TClientDataSet& ds, const Record& rec) const;
};

namespace {

// Recursive-descent parser with precedence OR < AND < NOT, both binary operators left-associative:
// "A = 1 OR B = 2 AND C = 3" parses as A = 1 OR (B = 2 AND C = 3).
class FilterParser {
public:
    explicit FilterParser(const QString& text) : s_(text) {}

    // Any text left after a complete expression, such as a stray ")", fails the whole filter.
    std::unique_ptr<TClientDataSet::FilterNode> Parse()
    {
        auto f = Or();
        Skip();
        if (pos_ < s_.size())
            Fail();
        return f;
    }

private:
    using F = TClientDataSet::FilterNode;

    [[noreturn]] void Fail() const
    {
        throw EDatabaseError(QStringLiteral("Filtro inválido: %1").arg(s_));
    }
    void Skip()
    {
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
    }
    // Matches case-insensitively and only as a whole word, so "ORDER" is not read as the keyword
    // OR followed by "DER".
    bool Keyword(const char* word)
    {
        Skip();
        const QString w = QString::fromLatin1(word);
        if (s_.mid(pos_, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = pos_ + w.size();
        if (end < s_.size() && (s_[end].isLetterOrNumber() || s_[end] == u'_'))
            return false;
        pos_ = end;
        return true;
    }
    bool Symbol(QChar c)
    {
        Skip();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // A name in brackets may hold any character except "]"; a bare name is letters, digits and
    // underscores and cannot start with a digit.
    QString Identifier()
    {
        Skip();
        if (pos_ < s_.size() && s_[pos_] == u'[') {
            const qsizetype close = s_.indexOf(u']', pos_);
            if (close < 0)
                Fail();
            QString name = s_.mid(pos_ + 1, close - pos_ - 1);
            pos_ = close + 1;
            return name;
        }
        const qsizetype start = pos_;
        while (pos_ < s_.size() && (s_[pos_].isLetterOrNumber() || s_[pos_] == u'_'))
            ++pos_;
        if (pos_ == start || s_[start].isDigit())
            Fail();
        return s_.mid(start, pos_ - start);
    }
    QString Operator()
    {
        Skip();
        // Two-character operators come before their one-character prefixes, so "<=" is not taken
        // as "<" followed by "="; "!=" is stored as "<>".
        static const char* const ops[] = {"<>", "!=", "<=", ">=", "=", "<", ">"};
        for (const char* op : ops) {
            const QString o = QString::fromLatin1(op);
            if (s_.mid(pos_, o.size()) == o) {
                pos_ += o.size();
                return o == QLatin1String("!=") ? QStringLiteral("<>") : o;
            }
        }
        Fail();
    }
    // Yields a QString for a quoted text, a bool for TRUE or FALSE, and otherwise a double; an
    // unquoted word that is neither keyword nor number fails.
    QVariant Literal()
    {
        Skip();
        if (pos_ >= s_.size())
            Fail();
        // A doubled quote inside a quoted text stands for one quote: 'O''Brien' yields O'Brien. An
        // unclosed quote fails.
        if (s_[pos_] == u'\'') {
            QString out;
            ++pos_;
            for (;;) {
                if (pos_ >= s_.size())
                    Fail();
                if (s_[pos_] == u'\'') {
                    if (pos_ + 1 < s_.size() && s_[pos_ + 1] == u'\'') {
                        out += u'\'';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    return out;
                }
                out += s_[pos_++];
            }
        }
        if (Keyword("TRUE"))
            return true;
        if (Keyword("FALSE"))
            return false;
        const qsizetype start = pos_;
        if (s_[pos_] == u'-' || s_[pos_] == u'+')
            ++pos_;
        while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == u'.'))
            ++pos_;
        bool ok = false;
        const double v = s_.mid(start, pos_ - start).toDouble(&ok);
        if (!ok)
            Fail();
        return v;
    }
    // Each loop step wraps the tree built so far as the left operand, so "a OR b OR c" becomes (a
    // OR b) OR c.
    std::unique_ptr<F> Or()
    {
        auto left = And();
        while (Keyword("OR")) {
            auto node = std::make_unique<F>();
            node->kind = F::Kind::Or;
            node->args.push_back(std::move(left));
            node->args.push_back(And());
            left = std::move(node);
        }
        return left;
    }
    std::unique_ptr<F> And()
    {
        auto left = Term();
        while (Keyword("AND")) {
            auto node = std::make_unique<F>();
            node->kind = F::Kind::And;
            node->args.push_back(std::move(left));
            node->args.push_back(Term());
            left = std::move(node);
        }
        return left;
    }
    // NOT binds tighter than AND: "NOT A = 1 AND B = 2" negates only the first comparison.
    std::unique_ptr<F> Term()
    {
        if (Keyword("NOT")) {
            auto node = std::make_unique<F>();
            node->kind = F::Kind::Not;
            node->args.push_back(Term());
            return node;
        }
        if (Symbol(u'(')) {
            auto inner = Or();
            if (!Symbol(u')'))
                Fail();
            return inner;
        }
        auto node = std::make_unique<F>();
        node->field = Identifier();
        // Accepts both "X IS NULL" and "X IS NOT NULL".
        if (Keyword("IS")) {
            node->kind = Keyword("NOT") ? F::Kind::NotNull : F::Kind::IsNull;
            if (!Keyword("NULL"))
                Fail();
            return node;
        }
        node->kind = F::Kind::Compare;
        node->op = Operator();
        // "= NULL" and "<> NULL" are turned into null tests; any other operator before NULL fails.
        if (Keyword("NULL")) {
            if (node->op != QLatin1String("=") && node->op != QLatin1String("<>"))
                Fail();
            node->kind = node->op == QLatin1String("=") ? F::Kind::IsNull : F::Kind::NotNull;
            return node;
        }
        node->literal = Literal();
        return node;
    }

    QString s_;
    qsizetype pos_ = 0;
};

// -1, 0, 1; the literal converted to the field's kind of value.
int CompareValues(const TField& f, const QVariant& have, const QVariant& lit)
{
    // Text fields compare as case-sensitive strings, a numeric literal first turned into text.
    // Other fields compare as doubles, so dates, booleans and numbers share one ordering.
    const TFieldType t = f.DataType();
    if (IsTextType(t)) {
        const QString a = have.toString();
        const QString b = lit.typeId() == QMetaType::Double ? FloatToStr(lit.toDouble()) : lit.toString();
        const int c = a.compare(b, Qt::CaseSensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    double b = 0;
    // A quoted literal on a non-text field is read as a date for date fields, as "True" or "1" for
    // booleans (anything else is 0), and otherwise as a number; text that is none of these raises.
    if (lit.typeId() == QMetaType::QString) {
        const QString s = lit.toString();
        TDateTime d = 0;
        if (IsDateType(t) && (IsoToDate(s, d) || TryStrToDate(s, d)))
            b = d;
        else if (t == TFieldType::ftBoolean)
            b = (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1")) ? 1 : 0;
        else if (!TryStrToFloat(s, b))
            throw EDatabaseError(QStringLiteral("Filtro inválido: '%1' não é um valor para o campo %2")
                                     .arg(s, f.FieldName()));
    } else if (lit.typeId() == QMetaType::Bool) {
        b = lit.toBool() ? 1 : 0;
    } else {
        b = lit.toDouble();
    }
    // A boolean field's value becomes 1 or 0 to match how the literal was converted.
    const double a = have.typeId() == QMetaType::Bool ? (have.toBool() ? 1 : 0) : have.toDouble();
    return a < b ? -1 : a > b ? 1 : 0;
}

}  // namespace

bool TClientDataSet::FilterNode::Eval(const TClientDataSet& ds, const Record& rec) const
{
    switch (kind) {
    case Kind::And:
        return args[0]->Eval(ds, rec) && args[1]->Eval(ds, rec);
    case Kind::Or:
        return args[0]->Eval(ds, rec) || args[1]->Eval(ds, rec);
    case Kind::Not:
        return !args[0]->Eval(ds, rec);
    default:
        break;
    }
    // Falls back to a lookup by name when Resolve has not run for this pass.
    const TField& f = target ? *target : ds.FieldByName(field);
    const QVariant& v = size_t(f.Index()) < rec.size() ? rec[size_t(f.Index())] : QVariant();
    if (kind == Kind::IsNull)
        return IsNull(v);
    if (kind == Kind::NotNull)
        return !IsNull(v);
    // Any comparison against a null value is false, so "X <> 5" also excludes rows where X is
    // null; only IS NULL selects them.
    if (IsNull(v))
        return false;
    const int c = CompareValues(f, v, literal);
    if (op == QLatin1String("="))
        return c == 0;
    if (op == QLatin1String("<>"))
        return c != 0;
    if (op == QLatin1String("<"))
        return c < 0;
    if (op == QLatin1String(">"))
        return c > 0;
    if (op == QLatin1String("<="))
        return c <= 0;
    return c >= 0;
}

// ---- the dataset ------------------------------------------------------------------

TClientDataSet::TClientDataSet(QObject* parent) : TDataSet(parent) {}

TClientDataSet::~TClientDataSet() = default;

int TClientDataSet::DataFieldCount() const
{
    int n = 0;
    for (int i = 0; i < FieldCount(); ++i)
        if (!Fields(i).Calculated())
            ++n;
    return n;
}

std::vector<TFieldDef> TClientDataSet::CurrentDefs() const
{
    std::vector<TFieldDef> defs;
    for (int i = 0; i < FieldCount(); ++i) {
        const TField& f = Fields(i);
        if (!f.Calculated())
            defs.push_back({f.FieldName(), f.DataType(), f.Size(), f.Required()});
    }
    return defs;
}

// Refuses to run without field definitions. Close runs first, and with a file name set it writes
// the current rows to that file; pending_ then makes the next DoOpen use the definitions with no
// rows instead of the file.
void TClientDataSet::CreateDataSet()
{
    if (fieldDefs_.Count() == 0)
        throw EDatabaseError(QStringLiteral("%1: Missing data provider or data packet").arg(objectName()));
    Close();
    pendingDefs_.clear();
    for (int i = 0; i < fieldDefs_.Count(); ++i)
        pendingDefs_.push_back(fieldDefs_.Items(i));
    pendingRows_.clear();
    pending_ = true;
    Open();
}

// Builds the fields, keeps every row including deleted ones for the log, and exposes only the
// visible rows as records.
void TClientDataSet::Load(const std::vector<TFieldDef>& defs, std::vector<Row> rows)
{
    for (const TFieldDef& d : defs) {
        TField& f = AddField(d.name, d.type, d.size);
        f.SetRequired(d.required);
    }
    rows_ = std::move(rows);
    if (filtered_ && parsed_)
        parsed_->Resolve(*this);
    // Restores the counter to the highest stamp loaded, so changes made after opening sort after
    // those read from a file.
    stamp_ = 0;
    for (const Row& r : rows_)
        stamp_ = std::max(stamp_, r.stamp);
    shown_.clear();
    for (size_t i = 0; i < rows_.size(); ++i)
        if (Visible(rows_[i])) {
            shown_.push_back(i);
            Records().push_back(rows_[i].data);
        }
}

// Sources are tried in a fixed order: rows handed in by CreateDataSet or LoadFromFile, then an
// existing file, then the provider, then FieldDefs alone with no rows.
void TClientDataSet::DoOpen()
{
    if (pending_) {
        pending_ = false;
        std::vector<TFieldDef> defs = std::move(pendingDefs_);
        std::vector<Row> rows = std::move(pendingRows_);
        Load(defs, std::move(rows));
        return;
    }
    // A named file that does not exist yet falls through to the provider or FieldDefs; DoClose
    // creates it.
    if (!fileName_.isEmpty() && QFile::exists(fileName_)) {
        std::vector<TFieldDef> defs;
        std::vector<Row> rows;
        ReadFile(fileName_, defs, rows);
        Load(defs, std::move(rows));
        return;
    }
    if (provider_) {
        TDataSetProvider::Packet p = provider_->GetRecords();
        std::vector<TFieldDef> defs;
        for (const auto& f : p.fields)
            defs.push_back({f.name, f.type, f.size, false});
        std::vector<Row> rows;
        rows.reserve(p.rows.size());
        for (auto& r : p.rows) {
            Row row;
            row.data = std::move(r);
            rows.push_back(std::move(row));
        }
        Load(defs, std::move(rows));
        return;
    }
    if (fieldDefs_.Count() > 0) {
        std::vector<TFieldDef> defs;
        for (int i = 0; i < fieldDefs_.Count(); ++i)
            defs.push_back(fieldDefs_.Items(i));
        Load(defs, {});
        return;
    }
    throw EDatabaseError(QStringLiteral("%1: Missing data provider or data packet").arg(objectName()));
}

// Writing happens before the rows are cleared, so the file holds the change log as it stood at
// close.
void TClientDataSet::DoClose()
{
    if (!fileName_.isEmpty())
        SaveToFile(fileName_);
    rows_.clear();
    shown_.clear();
}

// A row the log marks deleted is never shown, whatever the filter.
bool TClientDataSet::Visible(const Row& r) const
{
    if (r.deleted)
        return false;
    if (!filtered_ || !parsed_)
        return true;
    return parsed_->Eval(*this, r.data);
}

// Rebuilds the visible list from scratch; current is the position handed to ReplaceRecords. An
// exception from the filter leaves shown_ and the records as they were, because both are replaced
// only at the end.
void TClientDataSet::Rebuild(int current)
{
    if (!Active())
        return;
    if (filtered_ && parsed_)
        parsed_->Resolve(*this);
    std::vector<size_t> shown;
    std::vector<Record> recs;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (Visible(rows_[i])) {
            shown.push_back(i);
            recs.push_back(rows_[i].data);
        }
    shown_ = std::move(shown);
    ReplaceRecords(std::move(recs), current);
}

// Parsing happens before any member changes, so a filter that does not parse raises and leaves the
// old filter in force.
void TClientDataSet::SetFilter(const QString& f)
{
    if (f == filter_)
        return;
    if (Active())
        CheckBrowseMode();  // a pending edit is posted before the rows change
    // An empty or blank filter leaves no tree, and Visible then shows every row.
    std::unique_ptr<FilterNode> parsed;
    if (!f.trimmed().isEmpty())
        parsed = FilterParser(f).Parse();
    // After the swap, parsed holds the old tree, so the catch below can put it back.
    std::swap(parsed_, parsed);
    const QString old = filter_;
    filter_ = f;
    // A filter set while Filtered is off is only stored; it takes effect when SetFiltered(true)
    // rebuilds.
    if (filtered_) {
        try {
            Rebuild();
        } catch (...) {
            filter_ = old;
            std::swap(parsed_, parsed);
            throw;
        }
    }
}

// If the rebuild raises, for example on an unknown field or a literal that does not convert, the
// flag goes back to its old value.
void TClientDataSet::SetFiltered(bool b)
{
    if (b == filtered_)
        return;
    if (Active())
        CheckBrowseMode();
    filtered_ = b;
    try {
        Rebuild();
    } catch (...) {
        filtered_ = !b;
        throw;
    }
}

// Required data fields must not be null; calculated fields are exempt.
void TClientDataSet::DoPost(const Record& oldRecord, Record& newRecord, bool inserting)
{
    (void)oldRecord;
    for (int i = 0; i < FieldCount(); ++i) {
        const TField& f = Fields(i);
        if (f.Required() && !f.Calculated() && IsNull(newRecord[size_t(i)]))
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(f.FieldName()));
    }
    // Each post takes the next stamp, and ApplyUpdates uses that order.
    if (inserting) {
        Row r;
        r.data = newRecord;
        r.status = RowStatus::Inserted;
        r.stamp = ++stamp_;
        rows_.push_back(std::move(r));
        shown_.push_back(rows_.size() - 1);  // the new record goes at the end
        return;
    }
    Row& r = rows_[shown_.at(size_t(CurrentIndex()))];
    // Only the first edit saves the original, so after several posts the log still holds the
    // values from before any edit. An inserted row stays Inserted.
    if (r.status == RowStatus::Unmodified) {
        r.original = r.data;
        r.status = RowStatus::Modified;
    }
    r.data = newRecord;
    r.stamp = ++stamp_;
}

// The row stays in rows_, marked deleted, so ApplyUpdates can send the delete; only its entry in
// the visible list is removed.
void TClientDataSet::DoDelete(const Record& record)
{
    (void)record;
    const size_t at = size_t(CurrentIndex());
    Row& r = rows_[shown_.at(at)];
    r.deleted = true;
    r.stamp = ++stamp_;
    shown_.erase(shown_.begin() + qsizetype(at));
}

// A row inserted and then deleted counts 0; a row modified and then deleted counts 1, not 2. With
// one insert, one edit and one delete of another unmodified row, the count is 3.
int TClientDataSet::ChangeCount() const
{
    int n = 0;
    for (const Row& r : rows_) {
        if (r.status == RowStatus::Inserted)
            n += r.deleted ? 0 : 1;
        else if (r.status == RowStatus::Modified || r.deleted)
            ++n;
    }
    return n;
}

// Accepts the log: deleted rows go and every remaining row becomes unmodified with no saved
// original.
void TClientDataSet::CompactRows()
{
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.deleted; }), rows_.end());
    for (Row& r : rows_) {
        r.status = RowStatus::Unmodified;
        r.original.clear();
    }
}

// The pending edit is posted first so it joins the log before the log is accepted; the current
// position is kept across the rebuild.
void TClientDataSet::MergeChangeLog()
{
    CheckBrowseMode();
    const int pos = RecNo() - 1;
    CompactRows();
    Rebuild(pos);
}

// Undoes the whole log: inserted rows go, whether deleted or not; edited rows get their original
// values back; deleted rows reappear.
void TClientDataSet::CancelUpdates()
{
    if (!Active())
        return;
    Cancel();
    const int pos = RecNo() - 1;
    // The position is taken after Cancel and before rows are removed, so Rebuild returns to that
    // index, which may now hold a different record.
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                               [](const Row& r) { return r.status == RowStatus::Inserted; }),
                rows_.end());
    for (Row& r : rows_) {
        if (r.status == RowStatus::Modified)
            r.data = r.original;
        r.status = RowStatus::Unmodified;
        r.original.clear();
        r.deleted = false;
    }
    Rebuild(pos);
}

// Rows are dropped outright rather than marked deleted, so nothing of them reaches a later
// ApplyUpdates; stamp_ keeps counting.
void TClientDataSet::EmptyDataSet()
{
    if (!Active())
        return;
    Cancel();
    rows_.clear();
    Rebuild();
}

// Closed datasets and datasets without a provider raise before anything is sent.
int TClientDataSet::ApplyUpdates(int maxErrors)
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
    if (!provider_)
        throw EDatabaseError(QStringLiteral("%1: Missing data provider or data packet").arg(objectName()));
    CheckBrowseMode();
    // The provider describes the columns it delivered; a dataset made here
    // (CreateDataSet or a file) is described by its own fields, named after
    // the columns of the provider's update table.
    std::vector<TProviderField> info = provider_->FieldInfo();
    // The provider's field list is used only when it matches the data fields one for one by name,
    // ignoring case. With three provider columns and four data fields, the dataset's own
    // definitions are used instead, each mapped to the column of the same name in the update
    // table.
    const int width = DataFieldCount();
    bool same = int(info.size()) == width;
    for (int c = 0; same && c < width; ++c)
        same = info[size_t(c)].name.compare(Fields(c).FieldName(), Qt::CaseInsensitive) == 0;
    if (!same) {
        const QString table = provider_->DataSet() ? provider_->DataSet()->UpdateTableName() : QString();
        info.clear();
        for (const TFieldDef& d : CurrentDefs()) {
            TProviderField p;
            p.name = d.name;
            p.type = d.type;
            p.size = d.size;
            p.originTable = table;
            p.originColumn = d.name;
            info.push_back(p);
        }
    }
    // The rows in the order they were changed, so a delete and an insert of
    // the same key reach the database as they happened.
    std::vector<size_t> order;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_[i];
        // Selected: live inserts, edits (even if later deleted) and deletes of rows that came from
        // the source. A row both inserted and deleted is skipped.
        if ((r.status == RowStatus::Inserted && !r.deleted) || r.status == RowStatus::Modified ||
            (r.deleted && r.status != RowStatus::Inserted))
            order.push_back(i);
    }
    // stable_sort keeps rows_ order for equal stamps. Example: a delete stamped 7 and an insert of
    // the same key stamped 8 reach the provider as delete then insert.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return rows_[a].stamp < rows_[b].stamp; });
    std::vector<TDelta> deltas;
    std::vector<TUpdateKind> kinds;
    for (size_t i : order) {
        const Row& r = rows_[i];
        const TUpdateKind kind = r.deleted ? TUpdateKind::ukDelete
                                 : r.status == RowStatus::Inserted ? TUpdateKind::ukInsert
                                                                   : TUpdateKind::ukModify;
        std::vector<TDeltaField> fields;
        // Old values come from the saved original for edited rows and from the current data
        // otherwise. An insert sends only new values, a delete only old ones.
        const Record& oldRec = r.status == RowStatus::Modified ? r.original : r.data;
        for (int c = 0; c < width; ++c) {
            const QVariant oldV = kind == TUpdateKind::ukInsert ? QVariant() : oldRec[size_t(c)];
            const QVariant newV = kind == TUpdateKind::ukDelete ? QVariant() : r.data[size_t(c)];
            fields.emplace_back(info[size_t(c)], oldV, newV, kind == TUpdateKind::ukDelete);
        }
        deltas.emplace_back(kind, std::move(fields));
        kinds.push_back(kind);
    }
    std::vector<TDataSetProvider::Result> results;
    const int errors = provider_->ApplyUpdates(deltas, maxErrors, results);

    // results is read by the same index as order, one result per delta.
    bool abort = false;
    std::vector<bool> cancel(order.size(), false);
    for (size_t k = 0; k < order.size() && !abort; ++k) {
        if (!results[k].failed)
            continue;
        // A failure with no handler, or one left at raSkip, keeps its row in the log. raAbort
        // stops handling further failures, which then also stay in the log. Other actions leave
        // the row as raSkip does.
        TReconcileAction action = TReconcileAction::raSkip;
        if (OnReconcileError) {
            const EReconcileError e(results[k].message, results[k].code);
            OnReconcileError(*this, e, kinds[k], action);
        }
        if (action == TReconcileAction::raCancel)
            cancel[k] = true;
        else if (action == TReconcileAction::raAbort)
            abort = true;
    }
    // Rows written leave the log; rows cancelled go back to what they were.
    std::vector<bool> drop(rows_.size(), false);
    // Applied rows become unmodified and applied deletes are dropped. A cancelled insert is
    // dropped, a cancelled edit gets its original back, a cancelled delete reappears.
    for (size_t k = 0; k < order.size(); ++k) {
        Row& r = rows_[order[k]];
        if (results[k].applied || (cancel[k] && r.status == RowStatus::Inserted)) {
            if (r.deleted || (cancel[k] && r.status == RowStatus::Inserted))
                drop[order[k]] = true;
            r.status = RowStatus::Unmodified;
            r.original.clear();
        } else if (cancel[k]) {
            if (r.status == RowStatus::Modified)
                r.data = r.original;
            r.status = RowStatus::Unmodified;
            r.original.clear();
            r.deleted = false;
        }
    }
    // Inserted rows deleted before any apply never reach the database.
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].deleted && rows_[i].status == RowStatus::Inserted)
            drop[i] = true;
    // Rows are moved rather than erased in place so indexes in order and drop stay valid until the
    // end.
    std::vector<Row> kept;
    kept.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        if (!drop[i])
            kept.push_back(std::move(rows_[i]));
    rows_ = std::move(kept);
    Rebuild(RecNo() - 1);
    return errors;
}

// ---- files ----------------------------------------------------------------------

namespace {

const char kMagic[] = "KVD-CDS";
constexpr quint32 kVersion = 1;
constexpr quint32 kMaxFields = 4096;

}  // namespace

// The dataset may be closed; it then writes its FieldDefs and whatever rows remain.
void TClientDataSet::SaveToFile(const QString& file) const
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw EDatabaseError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(file, out.errorString()));
    QDataStream s(&out);
    s.setVersion(QDataStream::Qt_6_0);
    // sizeof includes the terminating zero, so eight bytes of marker are written, and ReadFile
    // compares all eight.
    s.writeRawData(kMagic, int(sizeof kMagic));
    s << kVersion;
    // An open dataset writes its data fields only; calculated fields are never stored.
    const std::vector<TFieldDef> defs =
        Active() ? CurrentDefs() : [this] {
            std::vector<TFieldDef> d;
            for (int i = 0; i < fieldDefs_.Count(); ++i)
                d.push_back(fieldDefs_.Items(i));
            return d;
        }();
    s << quint32(defs.size());
    for (const TFieldDef& d : defs)
        s << d.name << qint32(d.type) << qint32(d.size) << d.required;
    const size_t width = defs.size();
    auto writeRecord = [&](const Record& rec) {
        for (size_t c = 0; c < width; ++c)
            s << (c < rec.size() ? rec[c] : QVariant());
    };
    // The count must leave out inserted-then-deleted rows, which the loop below skips too, or
    // ReadFile would read past the last row.
    quint64 count = 0;
    for (const Row& r : rows_)
        if (!(r.deleted && r.status == RowStatus::Inserted))
            ++count;
    s << count;
    for (const Row& r : rows_) {
        if (r.deleted && r.status == RowStatus::Inserted)
            continue;
        // An edited row is followed by its original record, which ReadFile expects only for that
        // status.
        s << qint32(r.status) << r.deleted << r.stamp;
        writeRecord(r.data);
        if (r.status == RowStatus::Modified)
            writeRecord(r.original);
    }
    if (s.status() != QDataStream::Ok || !CommitSaveFile(out))
        throw EDatabaseError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(file, out.errorString()));
}

// Reads into locals and hands results out only on success, so a damaged file leaves outDefs and
// outRows untouched.
void TClientDataSet::ReadFile(const QString& file, std::vector<TFieldDef>& outDefs, std::vector<Row>& outRows)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(file, in.errorString()));
    const qint64 size = in.size();
    QDataStream s(&in);
    s.setVersion(QDataStream::Qt_6_0);
    auto bad = [&]() -> EDatabaseError {
        return EDatabaseError(QStringLiteral("O arquivo \"%1\" não contém dados válidos.").arg(file));
    };
    char magic[sizeof kMagic] = {};
    quint32 version = 0, nFields = 0;
    if (s.readRawData(magic, int(sizeof magic)) != int(sizeof magic) || memcmp(magic, kMagic, sizeof magic) != 0)
        throw bad();
    s >> version >> nFields;
    // Version, field count and each field type are checked against fixed bounds before anything is
    // sized from them.
    if (s.status() != QDataStream::Ok || version != kVersion || nFields == 0 || nFields > kMaxFields)
        throw bad();
    std::vector<TFieldDef> defs;
    for (quint32 i = 0; i < nFields; ++i) {
        TFieldDef d;
        qint32 type = 0, fsize = 0;
        s >> d.name >> type >> fsize >> d.required;
        if (s.status() != QDataStream::Ok || d.name.isEmpty() || type < int(TFieldType::ftUnknown) ||
            type > int(TFieldType::ftGraphic))
            throw bad();
        d.type = TFieldType(type);
        d.size = fsize;
        defs.push_back(d);
    }
    quint64 count = 0;
    s >> count;
    // Every row takes at least a few bytes per column: a count beyond the
    // file's size is damage, not a reason to reserve memory.
    if (s.status() != QDataStream::Ok || count > quint64(size))
        throw bad();
    std::vector<Row> rows;
    auto readRecord = [&](Record& rec) {
        rec.resize(defs.size());
        for (auto& v : rec)
            s >> v;
    };
    for (quint64 i = 0; i < count; ++i) {
        Row r;
        qint32 status = 0;
        s >> status >> r.deleted >> r.stamp;
        // The status must be one of the three RowStatus values, since it decides whether an
        // original record follows.
        if (status < 0 || status > int(RowStatus::Inserted))
            throw bad();
        r.status = RowStatus(status);
        readRecord(r.data);
        if (r.status == RowStatus::Modified)
            readRecord(r.original);
        if (s.status() != QDataStream::Ok)
            throw bad();
        rows.push_back(std::move(r));
    }
    outDefs = std::move(defs);
    outRows = std::move(rows);
}

void TClientDataSet::LoadFromFile(const QString& file)
{
    // The file is read before anything is closed, so a file that raises leaves the dataset open as
    // it was.
    ReadFile(file, pendingDefs_, pendingRows_);
    // Loading replaces rows and fields; what was open is not written back.
    const QString keep = fileName_;
    fileName_.clear();
    try {
        Close();
    } catch (...) {
        fileName_ = keep;
        throw;
    }
    fileName_ = keep;
    // pending_ makes Open take the rows just read rather than reading the file named in FileName.
    pending_ = true;
    Open();
}
