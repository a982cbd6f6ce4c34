#include "controls/DBUtils.h"

#include <map>

namespace {

QString FieldKey(const TDataSet& dataSet, const TField& field)
{
    return dataSet.objectName() + field.FieldName();
}

}  // namespace

void SaveFields(const TDataSet& dataSet, TIniFile& ini, const QString& section)
{
    for (const TField* f : dataSet.DisplayFields())
        ini.WriteString(section, FieldKey(dataSet, *f),
                        QStringLiteral("%1,%2,%3").arg(dataSet.DisplayIndex(*f)).arg(f->DisplayWidth()).arg(f->Visible() ? 1 : 0));
}

void RestoreFields(TDataSet& dataSet, const TIniFile& ini, const QString& section, bool restoreVisible)
{
    std::multimap<int, TField*> order;
    for (TField* f : dataSet.DisplayFields()) {
        const QString value = ini.ReadString(section, FieldKey(dataSet, *f), QString());
        if (value.isEmpty())
            continue;
        const QStringList parts = value.split(QLatin1Char(','));
        bool ok = false;
        const int index = parts.value(0).trimmed().toInt(&ok);
        if (ok)
            order.emplace(index, f);
        const int width = parts.value(1).trimmed().toInt(&ok);
        if (ok && width > 0)
            f->SetDisplayWidth(width);
        const int visible = parts.value(2).trimmed().toInt(&ok);
        if (ok && restoreVisible)
            f->SetVisible(visible != 0);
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
