/*
 * Produces the text a field-bound element prints for the current row. It is empty without an
 * active, non-empty dataset or when the value is null. Otherwise it is the masked date or number,
 * or else the field's display text. Numbers formatted with a mask are cached in formatted_, keyed
 * by the bit pattern of the value.
 */
#include "platform/report/ReportDBText.h"

#include "platform/db/DataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <bit>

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
        // Text fields ignore the mask and fall through to their display text.
        if (!IsTextType(field->DataType())) {
            const double value = field->AsFloat();
            // Keying by the raw bits means equal doubles share an entry, while 0.0 and -0.0 get
            // separate ones.
            const quint64 bits = std::bit_cast<quint64>(value);
            if (auto found = formatted_.constFind(bits); found != formatted_.constEnd())
                return *found;
            QString text = FormatFloat(mask_, value);
            // Emptied all at once at 1024 entries, which keeps the cache bounded.
            if (formatted_.size() >= 1024)
                formatted_.clear();
            formatted_.insert(bits, text);
            return text;
        }
    }
    return field->DisplayText();
}
