#include "import_validation/RelReajusteGeral.h"

TfrmRelReajusteGeral::TfrmRelReajusteGeral(TdmKWS& dm, QWidget* parent) : TRelConferenciaReajuste(leGeral, dm, parent)
{
    setObjectName(QStringLiteral("frmRelReajusteGeral"));
    DoCreate();
}
