#pragma once
// The conference report of a communication by plan: one group per plan, its
// registration and name above its rows, which start with the contract.
#include "import_validation/RelConferenciaReajuste.h"

class TfrmRelReajustePlano : public TRelConferenciaReajuste {
    Q_OBJECT
public:
    TfrmRelReajustePlano(TdmKWS& dm, const TDataSet& comunicado, TDataSet& reajustes, QWidget* parent = nullptr);
};
