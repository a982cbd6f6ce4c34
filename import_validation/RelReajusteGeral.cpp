/*
 * Builds the general conference report by handing leGeral to the shared base, then naming the form
 * and creating it.
 */
#include "import_validation/RelReajusteGeral.h"

TfrmRelReajusteGeral::TfrmRelReajusteGeral(TdmKWS& dm, const TDataSet& comunicado, TDataSet& reajustes, QWidget* parent)
    : TRelConferenciaReajuste(leGeral, dm, comunicado, reajustes, parent)
{
    setObjectName(QStringLiteral("frmRelReajusteGeral"));
    DoCreate();
}
