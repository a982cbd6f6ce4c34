#pragma once
// The field layout of a dataset (order, display width, visibility) kept in an
// INI file, one value per field under the dataset's name followed by the field's.
#include "controls/Placemnt.h"
#include "platform/db/DataSet.h"
#include "platform/sys/IniFile.h"

#include <QString>

#include <optional>

// One stored layout entry "index,width[,visible]". A part that is missing or
// not a number stays unset, and so does a width that is not positive, so the
// current value is kept for it.
struct TLayoutEntry {
    std::optional<int> Index;
    std::optional<int> Width;
    std::optional<int> Visible;
};
TLayoutEntry ParseLayoutEntry(const QString& value);

// Writes "index,width,visible" (visible as 0 or 1) for every field.
void SaveFields(const TDataSet& dataSet, TIniFile& ini, const QString& section);
// Applies the stored index and width of each field that has a value (missing
// parts keep the current ones) and, with restoreVisible, its visibility; the
// indexes are applied in ascending order, so the fields end in their stored order.
void RestoreFields(TDataSet& dataSet, const TIniFile& ini, const QString& section, bool restoreVisible);

// The same through a form-placement component: its file and section (or the one given).
void SaveFieldsReg(const TDataSet& dataSet, const TFormPlacement& storage, const QString& section = {});
void RestoreFieldsReg(TDataSet& dataSet, const TFormPlacement& storage, const QString& section = {},
                      bool restoreVisible = true);
