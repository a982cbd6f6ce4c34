#include "platform/report/ReportDBText.h"

#include "platform/db/DataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

TReportDBText::TReportDBText(TReportBand* band) : TReportText(band) {}

QString TReportDBText::PrintValue(const TReport&) const
{
    if (!dataSet_ || !dataSet_->Active() || dataSet_->IsEmpty())
        return {};
    TField* field = dataSet_->FindField(dataField_);
    if (!field)
        throw Exception(Format("Campo '%s' não encontrado para o relatório (%s).", {dataField_, objectName()}));
    if (field->IsNull())
        return {};
    if (!mask_.isEmpty()) {
        if (IsDateType(field->DataType()))
            return FormatDateTime(mask_, field->AsDateTime());
        if (!IsTextType(field->DataType()))
            return FormatFloat(mask_, field->AsFloat());
    }
    return field->DisplayText();
}
