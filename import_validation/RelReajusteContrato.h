#pragma once
// The conference report of a communication by contract or policy: one group
// per contract above its rows, which start with the plan name and registration.
#include "import_validation/RelConferenciaReajuste.h"

class TfrmRelReajusteContrato : public TRelConferenciaReajuste {
    Q_OBJECT
public:
    TfrmRelReajusteContrato(TdmKWS& dm, const TDataSet& comunicado, TDataSet& reajustes, QWidget* parent = nullptr);
};
