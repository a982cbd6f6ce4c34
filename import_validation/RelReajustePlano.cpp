#include "import_validation/RelReajustePlano.h"

TfrmRelReajustePlano::TfrmRelReajustePlano(TdmKWS& dm, QWidget* parent) : TRelConferenciaReajuste(lePlano, dm, parent)
{
    setObjectName(QStringLiteral("frmRelReajustePlano"));
    DoCreate();
}
