/*
 * Builds the by-plan conference report by handing lePlano to the shared base, then naming the form
 * and creating it.
 */
#include "import_validation/RelReajustePlano.h"

TfrmRelReajustePlano::TfrmRelReajustePlano(TdmKWS& dm, const TDataSet& comunicado, TDataSet& reajustes, QWidget* parent)
    : TRelConferenciaReajuste(lePlano, dm, comunicado, reajustes, parent)
{
    setObjectName(QStringLiteral("frmRelReajustePlano"));
    DoCreate();
}
