/*
 * Saves and restores the display layout of a dataset's fields in an INI file. Each display field
 * gets one value "index,width,visible" under a key made from the dataset's object name and the
 * field name. Restoring parses each value with ParseLayoutEntry and applies width and visibility
 * at once. It collects the indexes and applies them only after every field has been read. The Reg
 * variants only choose the file and section from a form-placement component.
 */
#include "controls/DBUtils.h"

#include <map>

namespace {

QString FieldKey(const TDataSet& dataSet, const TField& field)
{
    // The two names are joined with no separator, so dataset "Orders" with field "Id" gives the
    // key "OrdersId".
    return dataSet.objectName() + field.FieldName();
}

}  // namespace

TLayoutEntry ParseLayoutEntry(const QString& value)
{
    const QStringList parts = value.split(QLatin1Char(','));
    const auto number = [&parts](qsizetype i) -> std::optional<int> {
        bool ok = false;
        const int n = parts.value(i).trimmed().toInt(&ok);
        return ok ? std::optional<int>(n) : std::nullopt;
    };
    TLayoutEntry entry;
    entry.Index = number(0);
    entry.Width = number(1);
    if (entry.Width && *entry.Width <= 0)
        entry.Width.reset();
    entry.Visible = number(2);
    return entry;
}

void SaveFields(const TDataSet& dataSet, TIniFile& ini, const QString& section)
{
    for (const TField* f : dataSet.DisplayFields())
        ini.WriteString(section, FieldKey(dataSet, *f),
                        QStringLiteral("%1,%2,%3").arg(dataSet.DisplayIndex(*f)).arg(f->DisplayWidth()).arg(f->Visible() ? 1 : 0));
}

void RestoreFields(TDataSet& dataSet, const TIniFile& ini, const QString& section, bool restoreVisible)
{
    // A multimap, because two fields may store the same index. Iterating it applies the indexes
    // from lowest to highest, after all fields were read.
    std::multimap<int, TField*> order;
    for (TField* f : dataSet.DisplayFields()) {
        const QString value = ini.ReadString(section, FieldKey(dataSet, *f), QString());
        if (value.isEmpty())
            continue;
        const TLayoutEntry entry = ParseLayoutEntry(value);
        if (entry.Index)
            order.emplace(*entry.Index, f);
        if (entry.Width)
            f->SetDisplayWidth(*entry.Width);
        if (entry.Visible && restoreVisible)
            f->SetVisible(*entry.Visible != 0);
    }
    for (const auto& [index, field] : order)
        dataSet.SetDisplayIndex(*field, index);
}

void SaveFieldsReg(const TDataSet& dataSet, const TFormPlacement& storage, const QString& section)
{
    TIniFile ini(storage.IniFileName());
    SaveFields(dataSet, ini, section.isEmpty() ? storage.IniSection() : section);
}

void RestoreFieldsReg(TDataSet& dataSet, const TFormPlacement& storage, const QString& section, bool restoreVisible)
{
    const TIniFile ini(storage.IniFileName());
    RestoreFields(dataSet, ini, section.isEmpty() ? storage.IniSection() : section, restoreVisible);
}
