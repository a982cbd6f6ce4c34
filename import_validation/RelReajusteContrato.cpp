#include "import_validation/RelReajusteContrato.h"

TfrmRelReajusteContrato::TfrmRelReajusteContrato(TdmKWS& dm, QWidget* parent) : TRelConferenciaReajuste(leContrato, dm, parent)
{
    setObjectName(QStringLiteral("frmRelReajusteContrato"));
    DoCreate();
}
