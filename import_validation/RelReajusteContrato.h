#pragma once
// The conference report of a communication by contract or policy: one group
// per contract above its rows, which start with the plan name and registration.
#include "import_validation/RelConferenciaReajuste.h"

class TfrmRelReajusteContrato : public TRelConferenciaReajuste {
    Q_OBJECT
public:
    explicit TfrmRelReajusteContrato(TdmKWS& dm, QWidget* parent = nullptr);
};
