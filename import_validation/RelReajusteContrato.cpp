/*
 * Builds the by-contract conference report: the shared base receives leContrato, then the form is
 * named and created.
 */
#include "import_validation/RelReajusteContrato.h"

TfrmRelReajusteContrato::TfrmRelReajusteContrato(TdmKWS& dm, const TDataSet& comunicado, TDataSet& reajustes, QWidget* parent)
    : TRelConferenciaReajuste(leContrato, dm, comunicado, reajustes, parent)
{
    setObjectName(QStringLiteral("frmRelReajusteContrato"));
    DoCreate();
}
